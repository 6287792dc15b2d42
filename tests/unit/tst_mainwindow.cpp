/*
 * Drives MainWindow through its own widgets, from reading the word list in the constructor to
 * searching, keeping a history and reporting errors. Before each test init sets up the list name,
 * the log and the settings again; a test then writes a list and builds the window, in that order,
 * because the constructor reads the file. Where an error is expected, a ModalCatcher is created
 * first and collects the message boxes for the checks. The tests share one temporary folder and
 * the program's global variables, so what one test leaves behind can reach the next.
 */
#include "modalcatcher.h"
#include "openwindows.h"
#include "platform/filename.h"
#include "program/program.h"
#include "testprogram.h"
#include "ui/mainwindow.h"
#include "ui/placement.h"
#include "words/wordlines.h"
#include "xzfixture.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <memory>
#include <new>

#include <sys/stat.h>

using vantrel::MainWindow;

namespace {

// A line holds a key, which is the letters of its words in alphabetical order, then a colon and
// the words separated by blanks. The key "abc" has no words on purpose: it is found, yet has
// nothing to show.
const char FIXTURE[] = "opst:stop pots tops opts post spot\n"
                       "eilnst:listen silent enlist tinsel\n"
                       "abc:\n"
                       "eno:one eon\n";

// Returns the items from top to bottom, so comparisons with it check the order of the words as
// well.
QStringList list_texts(const QListWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void construction_titleAndFirstSearch();
    void validator_data();
    void validator();
    void search_data();
    void search();
    void search_emptyKeyEntry();
    void search_focusReturnsToComboBox();
    void history_trimmedAtMaxCount_data();
    void history_trimmedAtMaxCount();
    void returnKey_selectsAllAndEntersHistoryOnce();
    void showError_logsThenShowsBox();
    void showError_fifoAsLog_boxStillShown();
    void readWords_failures_data();
    void readWords_failures();
    void readWords_overlongLinkChainReported();
    void readWords_fifoOpensTheWindowWithTheMessage();
    void readWords_outOfMemoryGoesToTheTopLevelHandler();
    void centerWindow_restoresNormalStateAndPlaces();
    void readWords_throughLinksOpensAndNamesTarget_data();
    void readWords_throughLinksOpensAndNamesTarget();

private:
    // Writes the list as xz to the current vantrel::_dict and returns a window that has read it.
    // The caller owns the window, which is not shown yet.
    std::unique_ptr<MainWindow> makeWindow(const QByteArray &wordList);

    // One folder for the whole run, removed with the test object. Files in it outlive a single
    // test, so tests that need a name to be free must remove the file themselves.
    QTemporaryDir m_dir;
    QString m_log;
};

void TestMainWindow::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_log = m_dir.filePath(QStringLiteral("Vantrel.log"));
}

// Runs before each test function and each data row. The old log goes first because tests check
// that no log exists or count its records, and the setup is repeated because some tests give
// vantrel::_dict or the logger another path.
void TestMainWindow::init()
{
    QFile::remove(m_log);
    init_test_program(m_dir.filePath(QStringLiteral("list.txt.xz")), m_log);
    clear_test_settings();
}

void TestMainWindow::cleanup()
{
    verify_no_modal_window_open();
}

std::unique_ptr<MainWindow> TestMainWindow::makeWindow(const QByteArray &wordList)
{
    write_xz_file(vantrel::_dict, wordList);
    return std::make_unique<MainWindow>();
}

void TestMainWindow::construction_titleAndFirstSearch()
{
    const auto w = makeWindow(FIXTURE);
    QCOMPARE(w->windowTitle(), QStringLiteral("Vantrel v6.3"));
    // The window's lineEdit is the combo box's own editor, so the tests can set letters through
    // either one.
    QCOMPARE(w->lineEdit, w->comboBox->lineEdit());
    QCOMPARE(w->clipboard, QGuiApplication::clipboard());
    QCOMPARE(w->comboBox->insertPolicy(), QComboBox::InsertAtTop);
    QCOMPARE(w->listWidget->selectionMode(), QAbstractItemView::ExtendedSelection);
    QVERIFY(!w->isVisible());
    // The constructor's own search ran for the (empty) letters.
    QCOMPARE(list_texts(w->listWidget), QStringList{QStringLiteral("[nothing found]")});
    // The logger creates its file with the first record, so a missing file means that no error was
    // logged.
    QVERIFY(!QFile::exists(m_log));
}

void TestMainWindow::validator_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::newRow("letters of both cases") << QStringLiteral("abcXYZ") << QStringLiteral("abcXYZ");
    // A refused key must not stop the typing: the 1 is dropped and the c after it still arrives,
    // giving "abc".
    QTest::newRow("digit refused") << QStringLiteral("ab1c") << QStringLiteral("abc");
    QTest::newRow("blank refused") << QStringLiteral("a b") << QStringLiteral("ab");
    QTest::newRow("hyphen refused") << QStringLiteral("a-b") << QStringLiteral("ab");
    QTest::newRow("accented letter refused") << QStringLiteral("caf\u00e9") << QStringLiteral("caf");
}

void TestMainWindow::validator()
{
    QFETCH(QString, typed);
    const auto w = makeWindow(FIXTURE);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    for (const QChar c : typed) {
        // QTest types only ASCII; other characters arrive as a key event with their text.
        if (c.unicode() < 0x80) {
            QTest::keyClick(w->lineEdit, c.toLatin1());
        } else {
            // The editor takes the character from the event's text, so the key code can stay
            // unknown. sendEvent returns after the event is handled and does not take ownership,
            // which allows an event on the stack.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(w->lineEdit, &press);
        }
    }
    QTEST(w->lineEdit->text(), "kept");
}

void TestMainWindow::search_data()
{
    QTest::addColumn<QString>("letters");
    QTest::addColumn<QStringList>("results");
    QTest::newRow("words in the entry's order")
        << QStringLiteral("stop")
        << QStringList{QStringLiteral("stop"), QStringLiteral("pots"), QStringLiteral("tops"),
                       QStringLiteral("opts"), QStringLiteral("post"), QStringLiteral("spot")};
    // Lower-cased and sorted, "SiLeNt" becomes "eilnst", the key of the second entry.
    QTest::newRow("upper case finds the same words") << QStringLiteral("SiLeNt")
                                                     << QStringList{QStringLiteral("listen"), QStringLiteral("silent"),
                                                                    QStringLiteral("enlist"), QStringLiteral("tinsel")};
    QTest::newRow("letters in any order")
        << QStringLiteral("noe") << QStringList{QStringLiteral("one"), QStringLiteral("eon")};
    QTest::newRow("unknown letters") << QStringLiteral("xyz") << QStringList{QStringLiteral("[nothing found]")};
    // Sorted, "sto" is "ost". Its letters are all in "opst", but the whole key has to match.
    QTest::newRow("a part of a key finds nothing")
        << QStringLiteral("sto") << QStringList{QStringLiteral("[nothing found]")};
    QTest::newRow("empty letters") << QString() << QStringList{QStringLiteral("[nothing found]")};
    // "cab" sorts to the key "abc", which exists without words: the list stays empty and does not
    // show the "[nothing found]" item.
    QTest::newRow("an entry without words leaves the list empty") << QStringLiteral("cab") << QStringList();
}

void TestMainWindow::search()
{
    QFETCH(QString, letters);
    const auto w = makeWindow(FIXTURE);
    // A line edit signals a change only when its text differs. The text is empty after
    // construction, so without this "q" the row with empty letters would just see the result of
    // the constructor's search.
    w->lineEdit->setText(QStringLiteral("q"));
    w->lineEdit->setText(letters);
    QTEST(list_texts(w->listWidget), "results");
}

void TestMainWindow::search_emptyKeyEntry()
{
    // The constructor searches for the empty text, which here matches the entry with the empty
    // key, so its word appears without any typing.
    const auto w = makeWindow(":xyz\nopst:stop\n");
    QCOMPARE(list_texts(w->listWidget), QStringList{QStringLiteral("xyz")});
}

void TestMainWindow::search_focusReturnsToComboBox()
{
    const auto w = makeWindow(FIXTURE);
    w->show();
    // A widget gets the keyboard focus only in an active window, so being exposed is not enough
    // here.
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    w->listWidget->setFocus();
    QTRY_VERIFY(w->listWidget->hasFocus());
    w->lineEdit->setText(QStringLiteral("stop"));
    QTRY_VERIFY(w->comboBox->hasFocus());
    // The key goes to whichever widget has the focus, so the letter reaches the editor only if the
    // focus really came back. "stops" also shows that the text was not selected, or the s would
    // have replaced it.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("s"));
    QCOMPARE(w->lineEdit->text(), QStringLiteral("stops"));
}

void TestMainWindow::history_trimmedAtMaxCount_data()
{
    QTest::addColumn<int>("items");
    QTest::addColumn<int>("after");
    // A search on a full history of 100 drops the last item, which leaves one place free for the
    // next entry. With 99 items that place is already there.
    QTest::newRow("full history loses its oldest item") << 100 << 99;
    QTest::newRow("one free place: nothing removed") << 99 << 99;
    QTest::newRow("short history untouched") << 3 << 3;
}

void TestMainWindow::history_trimmedAtMaxCount()
{
    QFETCH(int, items);
    const auto w = makeWindow(FIXTURE);
    QStringList history;
    // Items run from h0 at the top, the newest, down to the oldest. With 100 items the last is
    // h99, the one that must be gone at the end.
    for (int i = 0; i < items; ++i)
        history << QStringLiteral("h%1").arg(i);
    w->comboBox->addItems(history);
    const QString newest = w->comboBox->itemText(0);
    w->lineEdit->setText(QStringLiteral("stop"));
    QTEST(w->comboBox->count(), "after");
    QCOMPARE(w->comboBox->itemText(0), newest);
    if (items == 100)
        QCOMPARE(w->comboBox->findText(QStringLiteral("h99")), -1);
}

void TestMainWindow::returnKey_selectsAllAndEntersHistoryOnce()
{
    const auto w = makeWindow(FIXTURE);
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    w->comboBox->addItem(QStringLiteral("older"));
    w->lineEdit->clear(); // the first item became the current text
    QTest::keyClicks(w->lineEdit, QStringLiteral("stop"));
    QTest::keyClick(w->lineEdit, Qt::Key_Return);
    QCOMPARE(w->lineEdit->selectedText(), QStringLiteral("stop"));
    QCOMPARE(w->comboBox->itemText(0), QStringLiteral("stop"));
    // "older" and "stop" make two: Return entered the typed text once.
    QCOMPARE(w->comboBox->count(), 2);
    // Typing replaces the selected letters and starts a new search.
    QTest::keyClicks(w->lineEdit, QStringLiteral("eno"));
    QCOMPARE(list_texts(w->listWidget), (QStringList{QStringLiteral("one"), QStringLiteral("eon")}));
    QTest::keyClick(w->lineEdit, Qt::Key_Return);
    // A text that is already an item is not entered twice.
    QTest::keyClicks(w->lineEdit, QStringLiteral("stop"));
    QTest::keyClick(w->lineEdit, Qt::Key_Return);
    QCOMPARE(w->comboBox->count(), 3);
    // The history is now eno, stop, older. Entering "stop" again neither adds it nor moves it to
    // the top, so it stays at index 1.
    QCOMPARE(w->comboBox->findText(QStringLiteral("stop")), 1);
}

void TestMainWindow::showError_logsThenShowsBox()
{
    const auto w = makeWindow(FIXTURE);
    // Must exist before show_error, whose modal box would otherwise wait for an answer from a
    // user.
    ModalCatcher catcher;
    w->show_error(QStringLiteral("Disk full"));
    w->show_error(QStringLiteral("<b>bold</b>\nnext"));
    QCOMPARE(catcher.boxes.size(), 2);
    QCOMPARE(catcher.boxes.at(0).title, QStringLiteral("Vantrel Error"));
    QCOMPARE(catcher.boxes.at(0).text, QStringLiteral("<b>Error:</b><br>Disk full"));
    QCOMPARE(catcher.boxes.at(0).icon, QMessageBox::Critical);
    QCOMPARE(catcher.boxes.at(0).buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(catcher.boxes.at(1).text, QStringLiteral("<b>Error:</b><br><b>bold</b>\nnext"));

    const QString rule(79, QLatin1Char('-'));
    const QStringList lines = read_text_file(m_log).split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 10); // two records of four lines and a final empty piece
    // The header ends in a blank because the logged message itself starts with a newline.
    QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d ERROR $"))
                .match(lines.at(0))
                .hasMatch());
    QCOMPARE(lines.mid(1, 3), (QStringList{rule, QStringLiteral("Vantrel: Disk full"), rule}));
    QCOMPARE(lines.mid(5, 4), (QStringList{rule, QStringLiteral("Vantrel: <b>bold</b>"), QStringLiteral("next"), rule}));
}

void TestMainWindow::showError_fifoAsLog_boxStillShown()
{
    const auto w = makeWindow(FIXTURE);
    const QString fifo = m_dir.filePath(QStringLiteral("fifo.log"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Nobody reads this FIFO, so a logger that waited in open() would keep the box from appearing.
    // The next init sets the log path again.
    vantrel::logger.setFile(fifo);
    ModalCatcher catcher;
    w->show_error(QStringLiteral("Disk full"));
    // Removed before the checks, because a failed one leaves the function and the FIFO would stay
    // in the shared folder.
    QFile::remove(fifo);
    QCOMPARE(catcher.boxes.size(), 1);
    QCOMPARE(catcher.boxes.at(0).text, QStringLiteral("<b>Error:</b><br>Disk full"));
}

void TestMainWindow::readWords_failures_data()
{
    QTest::addColumn<QByteArray>("xzText");   // written as xz when not null
    QTest::addColumn<QByteArray>("rawBytes"); // written as they are otherwise
    QTest::addColumn<QString>("messageStart");
    QTest::addColumn<QStringList>("stopResults");

    const QString prefix = QStringLiteral("<b>Error:</b><br>Cannot open/read file \"");
    const QStringList none{QStringLiteral("[nothing found]")};
    const QStringList stop{QStringLiteral("stop")};
    // With both byte arrays null the test writes no file at all.
    QTest::newRow("missing file") << QByteArray() << QByteArray() << prefix << none;
    QTest::newRow("not xz") << QByteArray() << QByteArray("opst:stop\n") << prefix << none;
    QTest::newRow("malformed line keeps the entries above")
        << QByteArray("opst:stop\nno colon here\neno:one\n") << QByteArray() << prefix << stop;
    // The byte ff never occurs in UTF-8. The colon after it is no hex digit, so the escape ends
    // where it should.
    QTest::newRow("bytes that are not UTF-8") << QByteArray("opst:stop\nab\xff:x\n") << QByteArray() << prefix << stop;
    // The text is 200,008 characters long, and half of its compressed bytes are cut off. Enough
    // must remain to decode at least one whole line, as the row expects "stop" to be found.
    QByteArray cut = xz_compress(QByteArray("opst:stop\n").repeated(20000) + "eno:one\n");
    cut.chop(cut.size() / 2);
    QTest::newRow("truncated xz keeps the entries decoded before the cut") << QByteArray() << cut << prefix << stop;
    // One character more than the reader takes: the last line is not entered.
    QByteArray tooLarge = QByteArray("opst:stop\n").repeated(int(vantrel::READ_MAX / 10));
    tooLarge += "eno:one\n";
    QTest::newRow("text longer than the limit")
        << tooLarge << QByteArray() << QStringLiteral("<b>Error:</b><br>\"") << stop;
}

void TestMainWindow::readWords_failures()
{
    QFETCH(QByteArray, xzText);
    QFETCH(QByteArray, rawBytes);
    QFETCH(QString, messageStart);
    // The folder is shared by the rows, so the list of the row before has to go, above all for the
    // row without a file.
    QFile::remove(vantrel::_dict);
    if (!xzText.isNull())
        write_xz_file(vantrel::_dict, xzText);
    else if (!rawBytes.isNull())
        QVERIFY(write_raw_file(vantrel::_dict, rawBytes));

    ModalCatcher catcher;
    MainWindow w;
    QCOMPARE(catcher.boxes.size(), 1);
    // Messages name the file by its canonical name, which can differ from the text in
    // vantrel::_dict.
    const QString canonical = vantrel::_std_file_name(vantrel::_dict);
    const QString &text = catcher.boxes.at(0).text;
    // The start of the message tells the two kinds apart. A failure to open or read goes on with a
    // reason that varies, so only its beginning is compared; the message about the size is fixed
    // and compared whole.
    if (messageStart.endsWith(QLatin1String("file \""))) {
        QVERIFY2(text.startsWith(messageStart + canonical + QStringLiteral("\":\n")), qPrintable(text));
        // The 3 counts the quote, the colon and the newline after the name, so some reason must
        // follow them.
        QVERIFY(text.size() > messageStart.size() + canonical.size() + 3);
    } else {
        QCOMPARE(text, messageStart + canonical + QStringLiteral("\" is too large; input truncated."));
    }
    // A header that ends in "ERROR", a blank and a newline starts each error record, so this
    // counts the records.
    QCOMPARE(read_text_file(m_log).count(QStringLiteral(" ERROR \n")), 1);

    // The window must still work after the error and find what was read before it.
    w.lineEdit->setText(QStringLiteral("stop"));
    QTEST(list_texts(w.listWidget), "stopResults");
}

void TestMainWindow::readWords_overlongLinkChainReported()
{
    // The word list at the end of 20000 links: more than any lookup follows.
    const int links = 20000;
    QTemporaryDir chain;
    QVERIFY(chain.isValid());
    QVERIFY(write_xz_file(chain.filePath(QStringLiteral("list.txt.xz")), FIXTURE));
    // l0 points to l1, l1 to l2 and so on up to l19999, which points to the list. The targets are
    // relative and resolve inside the chain's folder.
    for (int i = 0; i < links; ++i) {
        const QString target = i + 1 < links ? QStringLiteral("l%1").arg(i + 1) : QStringLiteral("list.txt.xz");
        QVERIFY(QFile::link(target, chain.filePath(QStringLiteral("l%1").arg(i))));
    }
    vantrel::_dict = chain.filePath(QStringLiteral("l0"));

    ModalCatcher catcher;
    MainWindow w;
    QCOMPARE(catcher.boxes.size(), 1);
    // The list itself is good, so the reason must be the system's text for too many links.
    // _std_file_name gets the same chain and has to return for it too.
    QCOMPARE(catcher.boxes.at(0).text, QStringLiteral("<b>Error:</b><br>Cannot open/read file \"")
                                           + vantrel::_std_file_name(vantrel::_dict) + QStringLiteral("\":\n")
                                           + QString::fromLocal8Bit(std::strerror(ELOOP)));
    w.lineEdit->setText(QStringLiteral("stop"));
    QCOMPARE(list_texts(w.listWidget), QStringList{QStringLiteral("[nothing found]")});
}

void TestMainWindow::readWords_fifoOpensTheWindowWithTheMessage()
{
    // A FIFO in place of the word list: no writer ever comes, and the window must still open.
    QFile::remove(vantrel::_dict);
    QVERIFY(::mkfifo(QFile::encodeName(vantrel::_dict).constData(), 0600) == 0);
    ModalCatcher catcher;
    MainWindow w;
    // Removed before the checks: the next test writes to the same name, and opening a FIFO for
    // writing can wait for a reader.
    QFile::remove(vantrel::_dict);
    QCOMPARE(catcher.boxes.size(), 1);
    QCOMPARE(catcher.boxes.at(0).text, QStringLiteral("<b>Error:</b><br>Cannot open/read file \"")
                                           + vantrel::_std_file_name(vantrel::_dict)
                                           + QStringLiteral("\":\nNot a regular file"));
    w.lineEdit->setText(QStringLiteral("stop"));
    QCOMPARE(list_texts(w.listWidget), QStringList{QStringLiteral("[nothing found]")});
}

void TestMainWindow::readWords_outOfMemoryGoesToTheTopLevelHandler()
{
    // Memory running out while reading is no read failure: no error box, no window with part
    // of a list; the exception leaves the constructor for the main block's handler.
    QByteArray list;
    for (int i = 0; i < 3000; ++i)
        list += "k" + QByteArray::number(i) + ":w\n";
    write_xz_file(vantrel::_dict, list);
    ModalCatcher catcher;
    // Less than the 3000 entries of the list, so that the exception comes when part of it has been
    // read.
    vantrel::detail::entries_before_bad_alloc = 2000;
    bool thrown = false;
    try {
        MainWindow w;
    } catch (const std::bad_alloc &) {
        thrown = true;
    }
    // Set back before the first check, since a failed check returns at once and this global would
    // affect the windows of later tests.
    vantrel::detail::entries_before_bad_alloc = 0;
    QVERIFY(thrown);
    QCOMPARE(catcher.boxes.size(), 0);
    QVERIFY(!QFile::exists(m_log));
}

void TestMainWindow::centerWindow_restoresNormalStateAndPlaces()
{
    const auto w = makeWindow(FIXTURE);
    w->resize(264, 313);
    w->showMaximized();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    w->center_window(w.get());
    QVERIFY(!w->isMaximized());
    const QRect area = w->screen()->availableGeometry();
    // The window system may move the window some time after the call, so the comparison is
    // repeated until it holds or times out. The size is read again at each try, after the window
    // has left its maximized state.
    QTRY_COMPARE(w->pos(), vantrel::center_position(area, w->size()));
}

void TestMainWindow::readWords_throughLinksOpensAndNamesTarget_data()
{
    QTest::addColumn<QString>("name");       // "{dir}" stands for the test's folder
    QTest::addColumn<QByteArray>("content"); // of words/list.txt.xz, the file the name reaches; null: no file
    QTest::addColumn<bool>("loads");

    const QByteArray good = xz_compress(FIXTURE);
    const QByteArray damaged("opst:stop\n"); // not xz
    QTest::newRow("good list, linked folder") << QStringLiteral("{dir}/linked/list.txt.xz") << good << true;
    // Found only under the canonical name: no file is called "$VANTREL_TEST_WORDS".
    QTest::newRow("good list, environment reference and linked folder")
        << QStringLiteral("$VANTREL_TEST_WORDS/linked/list.txt.xz") << good << true;
    // The message must name words/list.txt.xz, the file at the end of the link, and not
    // list-link.xz.
    QTest::newRow("damaged list, linked file") << QStringLiteral("{dir}/list-link.xz") << damaged << false;
    QTest::newRow("missing list, linked folder") << QStringLiteral("{dir}/linked/list.txt.xz") << QByteArray() << false;
}

void TestMainWindow::readWords_throughLinksOpensAndNamesTarget()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(bool, loads);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The temporary path may itself contain links. Expected names are built from the resolved
    // path, because the messages show the canonical name.
    const QString root = QFileInfo(dir.path()).canonicalFilePath();
    const QString target = root + QStringLiteral("/words/list.txt.xz");
    QVERIFY(QDir(root).mkdir(QStringLiteral("words")));
    if (!content.isNull())
        QVERIFY(write_raw_file(target, content));
    QVERIFY(QFile::link(root + QStringLiteral("/words"), root + QStringLiteral("/linked")));
    // In the row without a file this link points to nothing, which link creation allows.
    QVERIFY(QFile::link(target, root + QStringLiteral("/list-link.xz")));
    qputenv("VANTREL_TEST_WORDS", QFile::encodeName(root));
    // The guard also runs when a failed check returns early, so the variable does not reach later
    // tests.
    const auto unset = qScopeGuard([] { qunsetenv("VANTREL_TEST_WORDS"); });
    // Fills in the folder for names with "{dir}". A name that starts with the environment variable
    // has no such mark and goes through unchanged, leaving the program to expand it.
    vantrel::_dict = name.replace(QStringLiteral("{dir}"), root);

    ModalCatcher catcher;
    MainWindow w;
    w.lineEdit->setText(QStringLiteral("stop"));
    if (loads) {
        QCOMPARE(catcher.boxes.size(), 0);
        // Six is the number of words under "opst", so the right file was read to the end of that
        // entry.
        QCOMPARE(list_texts(w.listWidget).size(), 6);
    } else {
        QCOMPARE(catcher.boxes.size(), 1);
        const QString start = QStringLiteral("<b>Error:</b><br>Cannot open/read file \"") + target
                              + QStringLiteral("\":\n");
        QVERIFY2(catcher.boxes.at(0).text.startsWith(start), qPrintable(catcher.boxes.at(0).text));
        // The log has the same message without the markup of the box, with the program's name in
        // front.
        QVERIFY(read_text_file(m_log).contains(QLatin1String("Vantrel: Cannot open/read file \"") + target + u'"'));
    }
}

// Widgets need a QApplication, which this macro creates before it runs the tests.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
