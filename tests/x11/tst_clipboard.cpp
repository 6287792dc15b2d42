// The clipboard commands through the real MainWindow and the X server's clipboard (xvfb-run).
#include "testprogram.h"
#include "ui/mainwindow.h"
#include "xzfixture.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using vantrel::MainWindow;

namespace {

// init() puts this on the clipboard before each test, so a copy that did nothing still reads back
// as this text.
const QString BEFORE = QStringLiteral("before");

QClipboard *clipboard()
{
    return QGuiApplication::clipboard();
}

// Sets the clipboard and waits until its change has been announced, so that no late
// notification reaches a window made afterwards.
bool set_clipboard(QMimeData *data)
{
    // The spy exists before the change, so a signal sent from within setMimeData() is caught as
    // well. Only if none came does wait() run the event loop, for up to two seconds.
    QSignalSpy changed(clipboard(), &QClipboard::dataChanged);
    // The clipboard takes ownership of `data`; callers must not delete it.
    clipboard()->setMimeData(data);
    return !changed.isEmpty() || changed.wait(2000);
}

bool set_clipboard_text(const QString &text)
{
    auto *data = new QMimeData;
    data->setText(text);
    return set_clipboard(data);
}

// Leaves the clipboard filled but without text, so text() reads as empty, just as after clear().
bool set_clipboard_non_text()
{
    auto *data = new QMimeData;
    data->setData(QStringLiteral("application/x-vantrel-test"), QByteArrayLiteral("\x01\x02"));
    return set_clipboard(data);
}

} // namespace

// Every test and every data row gets a new window from init(), with cleared settings and a known
// clipboard, and cleanup() destroys it. Tests type into lineEdit, read the results from listWidget
// and trigger the window's actions, then compare the clipboard or the field.
class TestClipboard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void doubleClick_copiesThatItem_data();
    void doubleClick_copiesThatItem();
    void copyAction_choosesByFocus_data();
    void copyAction_choosesByFocus();
    void copy_readableByAnotherProgram();
    void paste_data();
    void paste();
    void copyActions_enabledWhileSelected();
    void pasteAction_enabledAtStartThenFollowsClipboard();

private:
    bool showWindow();
    // Selects the result items at `rows` one by one, in that order.
    void selectRows(const QList<int> &rows);

    QTemporaryDir m_dir;
    QString m_dict;
    std::unique_ptr<MainWindow> m_w;
};

// Another platform plugin, such as offscreen, would not use the X server's clipboard, so the run
// stops unless it is xcb.
void TestClipboard::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QVERIFY(m_dir.isValid());
    m_dict = m_dir.filePath(QStringLiteral("list.txt.xz"));
    // The order of the words matters: the tests address results by row, so for "stop" row 0 is
    // stop, 2 is tops and 4 is post.
    QVERIFY(write_xz_file(m_dict, "opst:stop pots tops opts post spot\neno:one eon\n"));
}

// The window is made last, once the paths, the settings and the clipboard are in place.
void TestClipboard::init()
{
    init_test_program(m_dict, m_dir.filePath(QStringLiteral("Vantrel.log")));
    clear_test_settings();
    QVERIFY(set_clipboard_text(BEFORE));
    m_w = std::make_unique<MainWindow>();
}

void TestClipboard::cleanup()
{
    m_w.reset();
}

// The window must be active, not just visible, because hasFocus() is true only for a widget in the
// active window.
bool TestClipboard::showWindow()
{
    m_w->show();
    m_w->activateWindow();
    return QTest::qWaitForWindowActive(m_w.get());
}

// The rows must exist, so the letters have to be set first. Earlier rows stay selected only if the
// list allows several selected items.
void TestClipboard::selectRows(const QList<int> &rows)
{
    for (const int row : rows)
        m_w->listWidget->item(row)->setSelected(true);
}

void TestClipboard::doubleClick_copiesThatItem_data()
{
    QTest::addColumn<QString>("letters");
    QTest::addColumn<QList<int>>("selected"); // selected before the double-click
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("copied");
    QTest::newRow("one word of several") << QStringLiteral("stop") << QList<int>() << 2 << QStringLiteral("tops");
    QTest::newRow("only that word, others selected")
        << QStringLiteral("stop") << QList<int>{0, 1} << 4 << QStringLiteral("post");
    QTest::newRow("[nothing found] is an ordinary item")
        << QStringLiteral("xyz") << QList<int>() << 0 << QStringLiteral("[nothing found]");
}

void TestClipboard::doubleClick_copiesThatItem()
{
    QFETCH(QString, letters);
    QFETCH(QList<int>, selected);
    QFETCH(int, row);
    QVERIFY(showWindow());
    m_w->lineEdit->setText(letters);
    // The letters are selected too, so copying them by mistake would give "stop" where "tops" is
    // expected.
    m_w->lineEdit->selectAll();
    QListWidget *list = m_w->listWidget;
    QSignalSpy doubleClicked(list, &QListWidget::itemDoubleClicked);
    if (selected.isEmpty()) {
        // Through the window, as the windowing system delivers a double-click: press, release,
        // press and double-click.
        const QPoint centre = list->visualItemRect(list->item(row)).center();
        // The item's centre is in viewport coordinates, while the event goes to the window, hence
        // the mapping.
        QTest::mouseDClick(m_w->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                           list->viewport()->mapTo(m_w.get(), centre));
    } else {
        // A click would deselect the others: the view's signal is sent as a double-click sends
        // it, while the focused list holds a selection of its own.
        selectRows(selected);
        list->setFocus();
        emit list->itemDoubleClicked(list->item(row));
        // Shows that the other items are still selected, so the copied text must come from the
        // double-clicked item and not from the selection.
        QCOMPARE(list->selectedItems().size(), selected.size());
    }
    QTRY_COMPARE(doubleClicked.size(), 1);
    QTEST(clipboard()->text(), "copied");
}

void TestClipboard::copyAction_choosesByFocus_data()
{
    QTest::addColumn<QList<int>>("rows");     // result items selected, in this order
    QTest::addColumn<int>("lettersSelected"); // letters selected from the start of the field
    QTest::addColumn<QString>("focus");       // "list" or "button"
    QTest::addColumn<QString>("copied");      // BEFORE: the clipboard was not touched

    // The text follows the order of selection 4, 0, 2, giving post, stop, tops; list order would
    // give stop, tops, post.
    QTest::newRow("three words, list focused: selectedItems order, no final line feed")
        << QList<int>{4, 0, 2} << 0 << "list" << QStringLiteral("post\nstop\ntops");
    QTest::newRow("list focused, no item selected: unchanged despite letters") << QList<int>() << 2 << "list" << BEFORE;
    QTest::newRow("focus elsewhere, no letters selected: unchanged despite words")
        << QList<int>{1} << 0 << "button" << BEFORE;
    QTest::newRow("focus elsewhere: the selected letters") << QList<int>() << 3 << "button" << QStringLiteral("sto");
    QTest::newRow("focus elsewhere: the letters, not the words")
        << QList<int>{1, 2} << 2 << "button" << QStringLiteral("st");
}

void TestClipboard::copyAction_choosesByFocus()
{
    QFETCH(QList<int>, rows);
    QFETCH(int, lettersSelected);
    QFETCH(QString, focus);
    QVERIFY(showWindow());
    // The search runs as the text changes, so the items that selectRows() needs are there without
    // waiting.
    m_w->lineEdit->setText(QStringLiteral("stop"));
    // Focus first: the letters field drops its selection when it loses the focus.
    QWidget *target = focus == QLatin1String("list") ? static_cast<QWidget *>(m_w->listWidget) : m_w->helpButton;
    target->setFocus();
    QTRY_VERIFY(target->hasFocus());
    m_w->lineEdit->setSelection(0, lettersSelected);
    selectRows(rows);
    // Makes sure the selection was really built; otherwise an unchanged clipboard could pass for
    // the wrong reason.
    QCOMPARE(m_w->listWidget->selectedItems().size(), rows.size());

    m_w->copy_act->trigger();
    QTEST(clipboard()->text(), "copied");
}

void TestClipboard::copy_readableByAnotherProgram()
{
    const QString xclip = QStandardPaths::findExecutable(QStringLiteral("xclip"));
    // xclip is optional: without it the test is skipped, not failed.
    if (xclip.isEmpty())
        QSKIP("xclip is not installed");
    QVERIFY(showWindow());
    m_w->lineEdit->setText(QStringLiteral("stop"));
    selectRows({0, 1, 2});
    m_w->listWidget->setFocus();
    QTRY_VERIFY(m_w->listWidget->hasFocus());
    // The context menu's action is used here, while copyAction_choosesByFocus() covers copy_act.
    m_w->context_copy_act->trigger();

    // The program owns the clipboard and answers xclip's request from its event loop.
    QProcess reader;
    // Without -selection, xclip would read the primary selection instead of the clipboard.
    reader.start(xclip, {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")});
    QVERIFY(reader.waitForStarted());
    // waitForFinished() would block that event loop and leave xclip without an answer; polling
    // keeps it running, for at most five seconds.
    QTRY_COMPARE_WITH_TIMEOUT(reader.state(), QProcess::NotRunning, 5000);
    QCOMPARE(reader.exitCode(), 0);
    // The whole output is compared, so an added final line feed would fail here.
    QCOMPARE(QString::fromUtf8(reader.readAllStandardOutput()), QStringLiteral("stop\npots\ntops"));
}

// Each row starts with "eno" in the field, whose first result is "one". A refused paste must
// therefore leave both "eno" and "one" in place.
void TestClipboard::paste_data()
{
    QTest::addColumn<int>("content"); // 0: text, 1: empty clipboard, 2: data that is not text
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("selectAll"); // else the cursor stands at the end
    QTest::addColumn<QString>("kept");
    QTest::addColumn<QString>("firstResult"); // of the search for what the field kept

    const QString one = QStringLiteral("one");
    const QString stop = QStringLiteral("stop");
    QTest::newRow("empty clipboard: nothing changes") << 1 << QString() << true << QStringLiteral("eno") << one;
    QTest::newRow("not text: nothing changes") << 2 << QString() << true << QStringLiteral("eno") << one;
    QTest::newRow("over selected letters: replaced") << 0 << stop << true << stop << stop;
    // "eno" and "stop" join to "enostop", whose letters match neither key of the test list.
    QTest::newRow("at the cursor") << 0 << stop << false << QStringLiteral("enostop")
                                   << QStringLiteral("[nothing found]");
    // The field keeps the capitals, yet the search still finds "stop": case is ignored only for
    // the lookup.
    QTest::newRow("not lower-cased") << 0 << QStringLiteral("STop") << true << QStringLiteral("STop") << stop;
    // Handed over whole: trimming or filtering would let these through, the validator does not.
    QTest::newRow("blanks around letters") << 0 << QStringLiteral(" stop ") << true << QStringLiteral("eno") << one;
    QTest::newRow("digits") << 0 << QStringLiteral("st0p") << true << QStringLiteral("eno") << one;
    QTest::newRow("line feed") << 0 << QStringLiteral("st\nop") << true << QStringLiteral("eno") << one;
}

void TestClipboard::paste()
{
    QFETCH(int, content);
    QFETCH(QString, text);
    QFETCH(bool, selectAll);
    QVERIFY(showWindow());
    m_w->lineEdit->setText(QStringLiteral("eno"));
    if (selectAll)
        m_w->lineEdit->selectAll();
    else
        m_w->lineEdit->end(false);
    if (content == 0)
        QVERIFY(set_clipboard_text(text));
    else if (content == 1)
        clipboard()->clear();
    else
        QVERIFY(set_clipboard_non_text());
    // Waits until the clipboard reads as planned. For the empty and the non-text rows `text` is
    // empty, which matches text() in both cases.
    QTRY_COMPARE(clipboard()->text(), text);

    m_w->paste_lineEdit_act->trigger();
    QTEST(m_w->lineEdit->text(), "kept");
    // Checks the list as well as the field, so the results must belong to the text that was kept.
    QTEST(m_w->listWidget->item(0)->text(), "firstResult");
}

void TestClipboard::copyActions_enabledWhileSelected()
{
    QVERIFY(showWindow());
    m_w->lineEdit->setText(QStringLiteral("stop"));
    // Both actions are read together, so they have to switch at the same time.
    const auto state = [this] { return QList<bool>{m_w->copy_act->isEnabled(), m_w->context_copy_act->isEnabled()}; };
    const QList<bool> enabled{true, true};
    const QList<bool> disabled{false, false};

    // Starts from a known state, with neither letters nor words selected.
    m_w->lineEdit->deselect();
    QCOMPARE(state(), disabled);
    m_w->listWidget->item(1)->setSelected(true);
    QCOMPARE(state(), enabled);
    m_w->listWidget->clearSelection();
    QCOMPARE(state(), disabled);
    m_w->lineEdit->setSelection(1, 2);
    QCOMPARE(state(), enabled);
    // A word is selected before the letters are dropped, so one selection is left throughout:
    // losing the letters alone must not disable the actions.
    m_w->listWidget->item(0)->setSelected(true);
    m_w->lineEdit->deselect();
    QCOMPARE(state(), enabled);
    m_w->listWidget->clearSelection();
    QCOMPARE(state(), disabled);
}

void TestClipboard::pasteAction_enabledAtStartThenFollowsClipboard()
{
    // The window from init() was made while the clipboard held text; this test needs one made
    // while it is empty.
    m_w.reset();
    clipboard()->clear();
    QTRY_VERIFY(clipboard()->text().isEmpty());
    QTest::qWait(100); // a late change notification goes to no window
    m_w = std::make_unique<MainWindow>();
    // Enabled although the clipboard is empty: the state at the start does not depend on the
    // content, only later changes do.
    QVERIFY(m_w->paste_lineEdit_act->isEnabled());

    QVERIFY(set_clipboard_text(QStringLiteral("abc")));
    QTRY_VERIFY(m_w->paste_lineEdit_act->isEnabled());
    QVERIFY(set_clipboard_non_text());
    // Data without text disables the action, just as an empty clipboard does further down.
    QTRY_VERIFY(!m_w->paste_lineEdit_act->isEnabled());
    QVERIFY(set_clipboard_text(QStringLiteral("x")));
    QTRY_VERIFY(m_w->paste_lineEdit_act->isEnabled());
    // clear() is called without a spy, so the check below has to poll until the change has
    // arrived.
    clipboard()->clear();
    QTRY_VERIFY(!m_w->paste_lineEdit_act->isEnabled());
}

// Makes a full QApplication, which the widgets need.
QTEST_MAIN(TestClipboard)
#include "tst_clipboard.moc"
