/*
 * Runs built programs as child processes and judges them from outside, by exit status, output and
 * the files they leave. init() gives each test and data row its own home and working folder, and
 * prepare() hands them to the child, so runs do not see each other's settings or logs. Children
 * that end by themselves go through runToEnd(); tests that need a living child hold the QProcess
 * themselves and end it with a signal.
 */
#include "childprogram.h"
#include "testprogram.h"

#include <QDir>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/stat.h>

namespace {

struct Run
{
    // The defaults describe a failure: a child that did not start or did not finish in time keeps
    // them, and the first comparison with NormalExit then fails.
    int status = -1;
    QProcess::ExitStatus exitStatus = QProcess::CrashExit;
    QString out;
    QString err;
};

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void makehelp_writesPageAndEnds_data();
    void makehelp_writesPageAndEnds();
    void makehelp_unwritableFile_status1();
    void window_startsAndInterruptEndsIt_data();
    void window_startsAndInterruptEndsIt();
    void unexpectedFailure_reportedAndLogged_data();
    void unexpectedFailure_reportedAndLogged();
    void unexpectedFailure_fifoAsLog_reportedWithoutWaiting();
    void startUpFailure_diagnosticAndStatus1_data();
    void startUpFailure_diagnosticAndStatus1();
    void eventLoopResult_doesNotDecideStatus();
    void sessionEnd_quitsAndStoresTheSession_data();
    void sessionEnd_quitsAndStoresTheSession();
    void debugFirst_removedBeforeTheApplication_data();
    void debugFirst_removedBeforeTheApplication();

private:
    void prepare(QProcess &process) const;
    Run runToEnd(const QString &program, const QStringList &args) const;

    // A pointer, so that init() can replace the folder for each row; letting go of the old one
    // deletes it with its contents.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_home;
    QString m_cwd;
};

void TestStartup::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_home = m_dir->filePath(QStringLiteral("home"));
    m_cwd = m_dir->filePath(QStringLiteral("cwd"));
    QVERIFY(QDir().mkpath(m_home));
    QVERIFY(QDir().mkpath(m_cwd));
}

void TestStartup::prepare(QProcess &process) const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), m_home);
    // Set along with HOME because an inherited XDG_CONFIG_HOME takes precedence over it, and the
    // child would then use the settings of whoever runs the tests.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home + QStringLiteral("/.config"));
    // Lets the windows open without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(m_cwd);
}

Run TestStartup::runToEnd(const QString &program, const QStringList &args) const
{
    QProcess process;
    prepare(process);
    process.start(program, args);
    Run run;
    // False means a minute has passed or the child never started. Returning destroys the QProcess,
    // which kills a child still running.
    if (!process.waitForFinished(60000))
        return run;
    run.status = process.exitCode();
    run.exitStatus = process.exitStatus();
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

void TestStartup::makehelp_writesPageAndEnds_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("MAKEHELP") << QStringList{QStringLiteral("MAKEHELP")};
    // A further argument after MAKEHELP changes nothing; the order matters, as "DEBUG MAKEHELP"
    // opens the window instead.
    QTest::newRow("MAKEHELP DEBUG") << QStringList{QStringLiteral("MAKEHELP"), QStringLiteral("DEBUG")};
}

void TestStartup::makehelp_writesPageAndEnds()
{
    QFETCH(QStringList, args);
    const QString page = m_cwd + QStringLiteral("/VantrelHelp.html");
    // An existing page must be replaced. Were the new text appended, the check of the file's
    // beginning would fail.
    QVERIFY(write_raw_file(page, "old content that must go"));
    const Run run = runToEnd(QStringLiteral(VANTREL_EXECUTABLE), args);
    QCOMPARE(run.exitStatus, QProcess::NormalExit);
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, QStringLiteral("VantrelHelp.html written\n"));
    const QString text = read_text_file(page);
    QVERIFY(text.startsWith(QLatin1String("<!DOCTYPE html>\n")));
    // The page names the log file in the child's own home, so its text is put together at run
    // time.
    QVERIFY(text.contains(QStringLiteral("\"%1/Vantrel.log\"").arg(m_home)));
    // No application object came into being: no log file, no settings.
    QCOMPARE(QDir(m_home).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

void TestStartup::makehelp_unwritableFile_status1()
{
    // A folder of the same name cannot be opened for writing, not even by root, whom a
    // write-protected file would not stop.
    QVERIFY(QDir(m_cwd).mkdir(QStringLiteral("VantrelHelp.html")));
    const Run run = runToEnd(QStringLiteral(VANTREL_EXECUTABLE), {QStringLiteral("MAKEHELP")});
    QCOMPARE(run.exitStatus, QProcess::NormalExit);
    QCOMPARE(run.status, 1);
    QVERIFY(run.out.isEmpty());
    // Some message is demanded, but its wording is left open.
    QVERIFY(!run.err.trimmed().isEmpty());
    QVERIFY(!QFile::exists(m_home + QStringLiteral("/Vantrel.log")));
}

// In all these rows the window has to open: MAKEHELP counts only in capitals and as the first
// argument.
void TestStartup::window_startsAndInterruptEndsIt_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("no arguments") << QStringList();
    QTest::newRow("lower-case makehelp") << QStringList{QStringLiteral("makehelp")};
    QTest::newRow("DEBUG MAKEHELP") << QStringList{QStringLiteral("DEBUG"), QStringLiteral("MAKEHELP")};
    QTest::newRow("lower-case debug") << QStringList{QStringLiteral("debug")};
}

void TestStartup::window_startsAndInterruptEndsIt()
{
    QFETCH(QStringList, args);
    QProcess process;
    prepare(process);
    process.start(QStringLiteral(VANTREL_EXECUTABLE), args);
    QVERIFY(process.waitForStarted());
    // Still running: the window is up and the event loop waits.
    QVERIFY(!process.waitForFinished(1500));
    ::kill(pid_t(process.processId()), SIGINT);
    QVERIFY(process.waitForFinished(10000));
    // A process killed by SIGINT itself would be reported as CrashExit. A normal exit with status
    // 1 shows that the program catches the signal and ends on its own terms.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 1);
    const QString err = QString::fromLocal8Bit(process.readAllStandardError());
    // Only the end is compared, since the platform may have printed warnings of its own before.
    QVERIFY2(err.endsWith(QLatin1String("\n*** User break\n")), qPrintable(err));
    QVERIFY(!QFile::exists(m_cwd + QStringLiteral("/VantrelHelp.html")));
    QVERIFY(!QFile::exists(m_home + QStringLiteral("/Vantrel.log")));
}

// The mode is the argument that tells the child where to throw; both places must lead to the same
// form of report.
void TestStartup::unexpectedFailure_reportedAndLogged_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("diagnostic");
    QTest::newRow("failure in the main block")
        << QStringLiteral("throw") << QStringLiteral("std::runtime_error: boom in the main block\n");
    QTest::newRow("failure inside the event loop")
        << QStringLiteral("throw-in-event") << QStringLiteral("std::logic_error: boom in an event\n");
}

void TestStartup::unexpectedFailure_reportedAndLogged()
{
    QFETCH(QString, mode);
    QFETCH(QString, diagnostic);
    const Run run = runToEnd(QStringLiteral(VANTREL_PROGRAM_guarded_failure), {mode});
    QCOMPARE(run.exitStatus, QProcess::NormalExit);
    QCOMPARE(run.status, 1);
    const QString rule(79, QLatin1Char('='));
    // The report ends with the rule and no line break. Standard error and the log each add one,
    // which is why it is appended in both comparisons.
    const QString report = rule + QStringLiteral("\nVantrel: Unexpected error: diagnostic information follows:\n")
                           + diagnostic + rule;
    QCOMPARE(run.err, report + QLatin1Char('\n'));
    const QString log = read_text_file(m_home + QStringLiteral("/Vantrel.log"));
    QVERIFY2(log.endsWith(QStringLiteral(" ERROR \n") + report + QLatin1Char('\n')), qPrintable(log));
    // Shows that the log holds this one entry and nothing more. The report has 3 line breaks; the
    // heading that ends in ERROR and the end of the entry add one each, which makes 5.
    QCOMPARE(log.count(QLatin1Char('\n')), report.count(QLatin1Char('\n')) + 2);
}

void TestStartup::unexpectedFailure_fifoAsLog_reportedWithoutWaiting()
{
    const QString log = m_home + QStringLiteral("/Vantrel.log");
    // Opening a FIFO for writing blocks until someone reads from it, and nobody does here. A
    // program that waited would use up the minute in runToEnd() and come back as CrashExit.
    QCOMPARE(::mkfifo(QFile::encodeName(log).constData(), 0600), 0);
    const Run run = runToEnd(QStringLiteral(VANTREL_PROGRAM_guarded_failure), {QStringLiteral("throw")});
    QCOMPARE(run.exitStatus, QProcess::NormalExit);
    QCOMPARE(run.status, 1);
    // Only contained, not equal: standard error may hold more than the report when the log cannot
    // be written.
    QVERIFY2(run.err.contains(QLatin1String("std::runtime_error: boom in the main block\n")), qPrintable(run.err));
}

void TestStartup::startUpFailure_diagnosticAndStatus1_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("diagnostic");
    QTest::newRow("standard exception") << QStringLiteral("throw-at-start-up")
                                        << QStringLiteral("std::runtime_error: boom at start-up\n");
    // A thrown value that is no standard exception carries no message, so the name of its type is
    // all that is reported.
    QTest::newRow("anything else thrown") << QStringLiteral("throw-int-at-start-up") << QStringLiteral("int\n");
}

void TestStartup::startUpFailure_diagnosticAndStatus1()
{
    QFETCH(QString, mode);
    const Run run = runToEnd(QStringLiteral(VANTREL_PROGRAM_guarded_failure), {mode});
    QCOMPARE(run.exitStatus, QProcess::NormalExit);
    QCOMPARE(run.status, 1);
    // The whole of standard error is the diagnostic: at this stage there is neither the rule nor
    // the heading of the later report, and no log file.
    QTEST(run.err, "diagnostic");
    QVERIFY(!QFile::exists(m_home + QStringLiteral("/Vantrel.log")));
}

void TestStartup::eventLoopResult_doesNotDecideStatus()
{
    const Run run = runToEnd(QStringLiteral(VANTREL_PROGRAM_guarded_failure), {QStringLiteral("exit-3")});
    QCOMPARE(run.exitStatus, QProcess::NormalExit);
    // The status tells failure from success and is not handed on from the event loop, so this mode
    // ends with 0.
    QCOMPARE(run.status, 0);
}

// Unlike SIGINT, which ends with status 1, these two count as a regular quit: status 0, with the
// session stored.
void TestStartup::sessionEnd_quitsAndStoresTheSession_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

void TestStartup::sessionEnd_quitsAndStoresTheSession()
{
    QFETCH(int, signal);
    const QString file = settings_file_in_home(m_home);
    const QStringList history{QStringLiteral("stop"), QStringLiteral("post")};
    {
        // The block matters: leaving it destroys the QSettings, which writes the file before the
        // child starts and reads it.
        QSettings stored(file, QSettings::IniFormat);
        stored.setValue(QStringLiteral("General/ShowHelp"), false);
        stored.setValue(QStringLiteral("General/ComboBoxItems"), history);
        stored.setValue(QStringLiteral("General/LineEdit"), QStringLiteral("tops"));
    }
    QProcess process;
    prepare(process);
    process.start(QStringLiteral(VANTREL_EXECUTABLE), QStringList());
    QVERIFY(process.waitForStarted());
    // The window size in the file shows that the running event loop has stored the start's settings.
    QTRY_VERIFY_WITH_TIMEOUT(read_text_file(file).contains(QLatin1String("Size=")), 30000);
    // With that file gone, only quitting can store the session again.
    QVERIFY(QFile::remove(file));
    ::kill(pid_t(process.processId()), signal);
    QVERIFY(process.waitForFinished(10000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    const QSettings stored(file, QSettings::IniFormat);
    // These values were in the file that has been removed, so the child must have restored them at
    // its start and written them from memory on the signal.
    QCOMPARE(stored.value(QStringLiteral("General/ComboBoxItems")).toStringList(), history);
    QCOMPARE(stored.value(QStringLiteral("General/LineEdit")).toString(), QStringLiteral("tops"));
    QCOMPARE(stored.value(QStringLiteral("General/ShowHelp")).toBool(), false);
}

// One argument is taken away at most, and only an exact DEBUG in first place: "DEBUG DEBUG" still
// passes one on, "x DEBUG" passes both.
void TestStartup::debugFirst_removedBeforeTheApplication_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("applicationArgs");
    const QString debug = QStringLiteral("DEBUG");
    const QString makehelp = QStringLiteral("MAKEHELP");
    QTest::newRow("DEBUG MAKEHELP") << QStringList{debug, makehelp} << QStringList{makehelp};
    QTest::newRow("DEBUG alone") << QStringList{debug} << QStringList();
    QTest::newRow("DEBUG DEBUG: only the first") << QStringList{debug, debug} << QStringList{debug};
    QTest::newRow("DEBUG second: kept") << QStringList{QStringLiteral("x"), debug}
                                        << QStringList{QStringLiteral("x"), debug};
    QTest::newRow("lower-case debug: kept")
        << QStringList{QStringLiteral("debug"), makehelp} << QStringList{QStringLiteral("debug"), makehelp};
}

void TestStartup::debugFirst_removedBeforeTheApplication()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, applicationArgs);
    QProcess process;
    prepare(process);
    process.start(QStringLiteral(VANTREL_PROGRAM_argument_report), args);
    QVERIFY(process.waitForStarted());
    // Gathers the output over the retries. The macro evaluates its condition repeatedly, and each
    // read takes away what has arrived, so the pieces have to be added up.
    QByteArray out;
    // The application object prints its arguments as it comes into being; the window follows.
    QTRY_VERIFY_WITH_TIMEOUT((out += process.readAllStandardOutput()).endsWith("\nend\n"), 15000);
    // For "DEBUG MAKEHELP" this gives "arguments:", "MAKEHELP", "end" and an empty string, the
    // last from splitting after the final line break.
    const QStringList expected = QStringList{QStringLiteral("arguments:")} + applicationArgs
                                 + QStringList{QStringLiteral("end"), QString()};
    QCOMPARE(QString::fromLocal8Bit(out).split(u'\n'), expected);
    QCOMPARE(process.state(), QProcess::Running);
    ::kill(pid_t(process.processId()), SIGINT);
    QVERIFY(process.waitForFinished(10000));
    // Removing DEBUG moves MAKEHELP to first place, yet no page may be written: the request for
    // the page is not looked for again after the removal.
    QVERIFY(!QFile::exists(m_cwd + QStringLiteral("/VantrelHelp.html")));
}

// The test itself opens no window, so it needs no GUI application; the children bring their own.
QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
