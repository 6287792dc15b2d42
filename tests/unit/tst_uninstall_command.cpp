// The uninstall command through the real window: its questions, its reports, the `trash` tool it
// starts (a stand-in, and the real one of trash-cli) and the flag that keeps quitting from writing
// the settings again.
#include "modalcatcher.h"
#include "platform/uninstall.h"
#include "program/program.h"
#include "testprogram.h"
#include "trashstandin.h"
#include "ui/mainwindow.h"
#include "xzfixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using vantrel::MainWindow;

namespace {

// Opening of both questions' texts, down to the line break and the 16 blanks after it. The tests
// compare whole strings, so a change of spacing in the program's markup fails them too. The error
// texts do not start with it.
const QString SPAN = QStringLiteral("<span style=\"font-size: 14pt;\">\n") + QString(16, u' ');

} // namespace

// Drives show_uninstall() on a real MainWindow while a ModalCatcher answers the message boxes and
// keeps them for comparison. The tests share process-wide state: the environment variables and the
// program's globals such as applicationsdir. initTestCase() saves the variables before a test
// changes them, init() sets up files and globals for each row, and cleanup() puts the variables
// back.
class TestUninstallCommand : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void command_data();
    void command();
    void realTrash_sendsWhatExists_data();
    void realTrash_sendsWhatExists();
    void bundle_removedOrReported_data();
    void bundle_removedOrReported();

private:
    // Puts a `trash` on the search path that records its arguments and ends with `status`;
    // a negative status leaves the search path without any `trash`.
    void installTrash(int status);

    QTemporaryDir m_dir;
    QString m_log;
    QString m_record;
    QByteArray m_path;
    QByteArray m_home;
    QByteArray m_dataHome;
};

void TestUninstallCommand::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Saved once, before a row replaces them; cleanup() relies on these values.
    m_path = qgetenv("PATH");
    m_home = qgetenv("HOME");
    m_dataHome = qgetenv("XDG_DATA_HOME");
    m_record = m_dir.filePath(QStringLiteral("trash-arguments"));
    // A log path that a shell would split and expand must still arrive as one argument.
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("my logs")));
    m_log = m_dir.filePath(QStringLiteral("my logs/Vantrel 'x' $HOME.log"));
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("bin")));
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("empty")));
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("Applications")));
}

void TestUninstallCommand::init()
{
    QFile::remove(m_log);
    // A record left by an earlier row would look like a run of `trash` in this one.
    QFile::remove(m_record);
    init_test_program(m_dir.filePath(QStringLiteral("list.txt.xz")), m_log);
    clear_test_settings();
    QVERIFY(write_xz_file(vantrel::_dict, "opst:stop pots\n"));
    // The bundle is looked for in the test's own folder, never in the system's.
    vantrel::applicationsdir = m_dir.filePath(QStringLiteral("Applications"));
}

void TestUninstallCommand::cleanup()
{
    // Qt Test calls cleanup() after a failed or skipped row as well, so a test that returns early
    // cannot pass its search path or home on to the next row. A variable that was unset comes back
    // as an empty one.
    qputenv("PATH", m_path);
    qputenv("HOME", m_home);
    qputenv("XDG_DATA_HOME", m_dataHome);
}

void TestUninstallCommand::installTrash(int status)
{
    if (status < 0) {
        // The empty folder becomes the whole search path, so a `trash` installed on the system is
        // not found either.
        qputenv("PATH", QFile::encodeName(m_dir.filePath(QStringLiteral("empty"))));
        return;
    }
    // The last argument is the script's ending: status 3 gives "exit 3". A failing QVERIFY returns
    // from this helper alone; command() goes on, with the row already marked as failed.
    QVERIFY(
        !install_trash_stand_in(m_dir.filePath(QStringLiteral("bin")), m_record, "exit " + QByteArray::number(status))
             .isEmpty());
}

void TestUninstallCommand::command_data()
{
    QTest::addColumn<bool>("prefsFile");
    QTest::addColumn<bool>("logFile");
    QTest::addColumn<int>("firstAnswer");
    QTest::addColumn<int>("secondAnswer");
    QTest::addColumn<int>("trashStatus"); // negative: no trash on the search path
    // Short names of the expected boxes in order of appearance; command() looks up their full
    // contents.
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<bool>("trashRuns");
    QTest::addColumn<bool>("writePreferences");

    const int yes = QMessageBox::Yes;
    const int no = QMessageBox::No;
    const QString remove = QStringLiteral("remove?");
    const QString notFound = QStringLiteral("not found");
    const QString send = QStringLiteral("send?");
    const QString cannotSend = QStringLiteral("cannot send");

    QTest::newRow("no, then no: second question at once, nothing sent")
        << true << true << no << no << 0 << QStringList{remove, send} << false << true;
    QTest::newRow("yes without a bundle: reported, then the second question")
        << true << false << yes << no << 0 << QStringList{remove, notFound, send} << false << true;
    // The second answer is yes on purpose: if the second question came up after all, the trash
    // would be asked for, and the row would fail.
    QTest::newRow("no preferences file: no second question")
        << false << true << no << yes << 0 << QStringList{remove} << false << true;
    QTest::newRow("no preferences file after the bundle report")
        << false << false << yes << yes << 0 << QStringList{remove, notFound} << false << true;
    QTest::newRow("trash succeeds: quitting writes nothing")
        << true << true << no << yes << 0 << QStringList{remove, send} << true << false;
    QTest::newRow("trash succeeds without a log file: only the preferences file sent")
        << true << false << no << yes << 0 << QStringList{remove, send} << true << false;
    QTest::newRow("trash fails") << true << true << no << yes << 3 << QStringList{remove, send, cannotSend} << true
                                 << true;
    // The log file does not exist here, so `trash` gets one argument, yet the report still names
    // both paths.
    QTest::newRow("trash fails without a log file: both paths named")
        << true << false << no << yes << 3 << QStringList{remove, send, cannotSend} << true << true;
    // Nothing is started, so no record appears, but the user sees the same report as when `trash`
    // ends with an error.
    QTest::newRow("no trash on the search path")
        << true << true << no << yes << -1 << QStringList{remove, send, cannotSend} << false << true;
}

void TestUninstallCommand::command()
{
    QFETCH(bool, prefsFile);
    QFETCH(bool, logFile);
    QFETCH(int, firstAnswer);
    QFETCH(int, secondAnswer);
    QFETCH(int, trashStatus);
    QFETCH(QStringList, boxes);
    QFETCH(bool, trashRuns);
    QFETCH(bool, writePreferences);

    MainWindow w;
    w.settings->sync(); // the event loop would have written the constructor's settings by now
    const QString prefs = w.settings->fileName();
    QVERIFY(QFile::exists(prefs));
    // Removed after the sync, which would otherwise write the file back.
    if (!prefsFile)
        QVERIFY(QFile::remove(prefs));
    if (logFile)
        QVERIFY(write_raw_file(m_log, "an earlier record\n"));
    installTrash(trashStatus);

    ModalCatcher catcher({QMessageBox::StandardButton(firstAnswer), QMessageBox::StandardButton(secondAnswer)},
                         QMessageBox::No);
    w.show_uninstall();
    qputenv("PATH", m_path);

    // The "not found" text says /Applications although applicationsdir points into the test's
    // folder: the message does not follow the variable.
    const QHash<QString, ModalCatcher::Box> expected{
        {QStringLiteral("remove?"),
         {QStringLiteral("Vantrel"), SPAN + QStringLiteral("Do you want to remove Vantrel from this computer?</span>"),
          QMessageBox::Question, Qt::AutoText, QMessageBox::Yes | QMessageBox::No}},
        {QStringLiteral("send?"),
         {QStringLiteral("Vantrel"),
          SPAN + QStringLiteral("Do you want to send Vantrel's preferences file to the Trash?</span>"),
          QMessageBox::Question, Qt::AutoText, QMessageBox::Yes | QMessageBox::No}},
        {QStringLiteral("not found"),
         {QStringLiteral("Vantrel Error"),
          QStringLiteral("<b>Error:</b><br>Vantrel.app was not found in /Applications."), QMessageBox::Critical,
          Qt::AutoText, QMessageBox::Ok}},
        {QStringLiteral("cannot send"),
         {QStringLiteral("Vantrel Error"),
          QStringLiteral("<b>Error:</b><br>Cannot send files \"") + prefs + QStringLiteral("\" and \"") + m_log
              + QStringLiteral("\" to the Trash."),
          QMessageBox::Critical, Qt::AutoText, QMessageBox::Ok}},
    };
    // Compared first, because a mismatch returns here and keeps the index below within
    // catcher.boxes.
    QCOMPARE(catcher.boxes.size(), boxes.size());
    for (int i = 0; i < boxes.size(); ++i) {
        // value() returns a copy, which the reference keeps alive for this pass of the loop. A
        // name missing from the table would give a default Box.
        const ModalCatcher::Box &want = expected.value(boxes.at(i));
        const ModalCatcher::Box &got = catcher.boxes.at(i);
        QCOMPARE(got.title, want.title);
        QCOMPARE(got.text, want.text);
        QCOMPARE(got.icon, want.icon);
        QCOMPARE(got.textFormat, want.textFormat);
        QCOMPARE(got.buttons, want.buttons);
    }
    // No row creates a bundle, which is why a yes to the first question leads to "not found".
    QVERIFY(!QFileInfo::exists(vantrel::bundle_path(vantrel::applicationsdir, vantrel::_app_name)));

    QCOMPARE(QFile::exists(m_record), trashRuns);
    // The preferences file comes first, then the log. The log's path must arrive whole, with its
    // blank, its quotes and an unexpanded $HOME.
    if (trashRuns)
        QCOMPARE(recorded_trash_arguments(m_record), (logFile ? QStringList{prefs, m_log} : QStringList{prefs}));
    QCOMPARE(w.writePreferences, writePreferences);

    // Whether quitting stores the settings again, seen on a store whose file is gone.
    QFile::remove(prefs);
    // The file was just removed, so its presence after the sync can come from quitting alone. With
    // the flag false, quitting leaves nothing for the sync to write.
    w.quit_app();
    w.settings->sync();
    QCOMPARE(QFile::exists(prefs), writePreferences);
}

void TestUninstallCommand::realTrash_sendsWhatExists_data()
{
    QTest::addColumn<bool>("logFile");
    QTest::newRow("no log file yet") << false;
    QTest::newRow("with a log file") << true;
}

void TestUninstallCommand::realTrash_sendsWhatExists()
{
    QFETCH(bool, logFile);
    // A missing tool fails the test instead of skipping it.
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("trash")).isEmpty(),
             "the trash tool of trash-cli is not installed");
    // The tool's home and Trash, and the log, lie in a folder of the test's own home, on the file
    // system of the preferences file, so that the tool uses that Trash and no other.
    QTemporaryDir home(QDir::homePath() + QStringLiteral("/trash-home-XXXXXX"));
    QVERIFY(home.isValid());
    // Matches XDG_DATA_HOME as set below: the tool keeps its home Trash in the folder Trash under
    // it.
    const QString trash = home.filePath(QStringLiteral("data/Trash"));
    const QString log = home.filePath(QStringLiteral("Vantrel.log"));
    vantrel::logfile = log;
    vantrel::logger.setFile(log);
    if (logFile)
        vantrel::logger.error(QStringLiteral("an earlier error"));

    MainWindow w;
    w.settings->sync();
    const QString prefs = w.settings->fileName();
    QVERIFY(QFile::exists(prefs));
    // Setting the logger's file creates nothing; the file appears with the first message.
    QCOMPARE(QFile::exists(log), logFile);
    // Changed after the window exists and the path of its preferences file is known, so that path
    // still belongs to the test's own home.
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));

    ModalCatcher catcher({QMessageBox::No, QMessageBox::Yes}, QMessageBox::Ok);
    w.show_uninstall();

    QCOMPARE(catcher.boxes.size(), 2); // the two questions and no error box
    QCOMPARE(catcher.boxes.at(1).icon, QMessageBox::Question);
    QVERIFY(!w.writePreferences);
    QVERIFY(!QFile::exists(prefs));
    // A trashed file lies in files/ under its name, with a .trashinfo of the same name in info/
    // that records where it came from.
    QVERIFY(QFile::exists(trash + QStringLiteral("/files/") + QFileInfo(prefs).fileName()));
    QVERIFY(
        QFile::exists(trash + QStringLiteral("/info/") + QFileInfo(prefs).fileName() + QStringLiteral(".trashinfo")));
    // Holds in both rows: the log was either moved or never there. The next check tells the two
    // apart.
    QVERIFY(!QFile::exists(log));
    QCOMPARE(QFile::exists(trash + QStringLiteral("/files/Vantrel.log")), logFile);

    w.quit_app();
    w.settings->sync();
    // The file is really gone this time, and quitting must not bring it back.
    QVERIFY(!QFile::exists(prefs));
}

void TestUninstallCommand::bundle_removedOrReported_data()
{
    QTest::addColumn<bool>("locked");
    QTest::newRow("removed, not announced") << false;
    QTest::newRow("cannot be removed: reported") << true;
}

void TestUninstallCommand::bundle_removedOrReported()
{
    QFETCH(bool, locked);
    const QString bundle = vantrel::applicationsdir + QStringLiteral("/Vantrel.app");
    const QString executable = bundle + QStringLiteral("/Contents/MacOS/Vantrel");
    QVERIFY(QDir().mkpath(bundle + QStringLiteral("/Contents/MacOS")));
    QVERIFY(write_raw_file(executable, "x"));
    QVERIFY(write_raw_file(bundle + QStringLiteral("/Contents/Info.plist"), "x"));
    // Set up before the attribute is, so that a skip or a failed check also cleans up. The
    // attribute has to go first: an immutable file cannot be deleted, and the bundle would stay
    // for later rows.
    const auto removeBundle = qScopeGuard([&] {
        set_immutable(executable, false);
        QDir(bundle).removeRecursively();
    });
    // Root may remove anything that is not immutable.
    if (locked && !set_immutable(executable, true))
        QSKIP("cannot set the immutable attribute (needs root and a file system that supports it)");

    MainWindow w;
    w.settings->sync(); // the preferences file exists: the second question follows
    // The no to the second question keeps `trash` out of this test.
    ModalCatcher catcher({QMessageBox::Yes, QMessageBox::No}, QMessageBox::No);
    w.show_uninstall();

    QStringList texts;
    for (const ModalCatcher::Box &box : catcher.boxes)
        texts << box.text;
    QStringList expected{SPAN + QStringLiteral("Do you want to remove Vantrel from this computer?</span>")};
    // The report stands between the two questions: a failed removal does not end the command. It
    // names the bundle, although the executable inside is what cannot be deleted.
    if (locked)
        expected << QStringLiteral("<b>Error:</b><br>Cannot remove file \"") + bundle + QStringLiteral("\".");
    expected << SPAN + QStringLiteral("Do you want to send Vantrel's preferences file to the Trash?</span>");
    QCOMPARE(texts, expected);
    QCOMPARE(QFileInfo::exists(bundle), locked);
    // The failure goes to the log as well as to the box; a successful removal leaves no such
    // record.
    QCOMPARE(read_text_file(m_log).contains(QLatin1String("Vantrel: Cannot remove file")), locked);
    // Removing the bundle does not touch the flag; in these tests it turns false after a
    // successful `trash`.
    QVERIFY(w.writePreferences);
}

// QTEST_MAIN creates the application object that the window needs. The .moc is included because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestUninstallCommand)
#include "tst_uninstall_command.moc"
