// The help dialog, the About box and the first-start help through the real MainWindow.
#include "modalcatcher.h"
#include "openwindows.h"
#include "program/helptext.h"
#include "program/program.h"
#include "startup/startup.h"
#include "testprogram.h"
#include "ui/mainwindow.h"
#include "ui/placement.h"
#include "ui/simpledialog.h"
#include "xzfixture.h"

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>

#include <memory>

using vantrel::MainWindow;

namespace {

// Where show_beside_window puts the dialog for the main window as it is now.
QPoint beside_window(const MainWindow &w)
{
    // Worked out from the present frames of both windows, so the result changes when either moves.
    // Inside QTRY_COMPARE it is evaluated anew on each attempt, which lets it follow frames that
    // settle late.
    return vantrel::beside_position(w.screen()->availableGeometry(), w.pos(), w.frameGeometry().size(),
                                    w.help_dialog->frameGeometry().size());
}

} // namespace

class TestHelp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void helpDialog_hiddenWithTitleAndPage();
    void help_hidden_showsBesideWindow_data();
    void help_hidden_showsBesideWindow();
    void help_shown_restoredAndRaisedNotMoved_data();
    void help_shown_restoredAndRaisedNotMoved();
    void about_showsBoxOnWindow();
    void firstStartHelp_centresShowsHelpStoresFlag();

private:
    // Reports failure by its return value and is wrapped in QVERIFY by the tests. A QVERIFY inside
    // the helper would leave only the helper, and the test would go on.
    bool showWindowAt(const QPoint &pos);

    // Holds the dictionary and the log file for all tests and removes them when the test object is
    // destroyed.
    QTemporaryDir m_dir;
    QString m_dict;
    std::unique_ptr<MainWindow> m_w;
};

void TestHelp::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_dict = m_dir.filePath(QStringLiteral("list.txt.xz"));
    QVERIFY(write_xz_file(m_dict, "opst:stop pots tops\n"));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // On a smaller screen the rows that place the window near the right or bottom edge would not
    // give the expected side, so the run stops here with a clear message.
    QVERIFY2(area.width() >= 700 && area.height() >= 700, "the placements below need 700 x 700");
}

void TestHelp::init()
{
    // The program's values are set up first, the two texts are made from them next, and the window
    // comes last.
    init_test_program(m_dict, m_dir.filePath(QStringLiteral("Vantrel.log")));
    // The start-up builds both texts before the window exists.
    vantrel::_help_text = vantrel::make_help_text(vantrel::_app_name, vantrel::logfile);
    vantrel::_about_text = vantrel::make_about_text(vantrel::_app_name, vantrel::_email, vantrel::_release,
                                                    vantrel::_date, vantrel::_author, vantrel::_URL);
    // Emptied before the window is constructed: firstStartHelp_centresShowsHelpStoresFlag expects
    // show_first_help to be true from the start.
    clear_test_settings();
    m_w = std::make_unique<MainWindow>();
}

void TestHelp::cleanup()
{
    // The help dialog is a child of the window and goes with it. Whatever verify_no_window_open
    // then finds was left behind by the test.
    m_w.reset();
    verify_no_window_open();
}

bool TestHelp::showWindowAt(const QPoint &pos)
{
    m_w->move(pos);
    m_w->show();
    if (!QTest::qWaitForWindowExposed(m_w.get()))
        return false;
    // The window can be exposed before it has reached its place. The expected dialog positions are
    // worked out from pos(), so the test waits until the move has arrived.
    return QTest::qWaitFor([this, pos] { return m_w->pos() == pos; });
}

void TestHelp::helpDialog_hiddenWithTitleAndPage()
{
    vantrel::SimpleDialog *dialog = m_w->help_dialog;
    QVERIFY(dialog);
    QCOMPARE(dialog->parentWidget(), m_w.get());
    QVERIFY(!dialog->isVisible());
    QVERIFY(!dialog->isModal());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Vantrel Help"));

    const QList<QTextBrowser *> browsers = dialog->findChildren<QTextBrowser *>();
    QCOMPARE(browsers.size(), 1);
    // Shown as a page: its title comes from the page's head.
    QCOMPARE(browsers.at(0)->documentTitle(), QStringLiteral("Vantrel Help"));
    // The page goes through a second document, so that both sides are plain text made by the same
    // HTML import.
    QTextDocument page;
    page.setHtml(vantrel::_help_text);
    // Looks for a heading from the page, so that the comparison below cannot succeed with two
    // empty texts.
    QVERIFY(browsers.at(0)->toPlainText().contains(QStringLiteral("Selecting a Font")));
    QCOMPARE(browsers.at(0)->toPlainText(), page.toPlainText());
}

void TestHelp::help_hidden_showsBesideWindow_data()
{
    QTest::addColumn<QPoint>("windowPos");
    QTest::addColumn<QString>("via");
    QTest::addColumn<int>("side");     // 1: right of the window, -1: left of it
    QTest::addColumn<bool>("movedUp"); // the frame ends one row above the area's last row
    // The help dialog (about 290 x 380) is wider than what a window 350 pixels short of the
    // area's right edge leaves, and taller than what is left below the middle of a window
    // 330 pixels above the area's bottom.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QTest::newRow("room on the right") << QPoint(100, 100) << "slot" << 1 << false;
    // right() is the last column of the area. With columns 0 to 1919 the window stands at x =
    // 1569, and the 351 columns from there on would have to hold the window and the dialog side by
    // side.
    QTest::newRow("too narrow on the right: left of the window")
        << QPoint(area.right() - 350, 100) << "button" << -1 << false;
    QTest::newRow("near the bottom: moved up") << QPoint(100, area.bottom() - 330) << "button" << 1 << true;
}

void TestHelp::help_hidden_showsBesideWindow()
{
    QFETCH(QPoint, windowPos);
    QFETCH(QString, via);
    QFETCH(int, side);
    QFETCH(bool, movedUp);
    QVERIFY(showWindowAt(windowPos));

    // The button goes through its clicked connection, the other rows call the slot directly. Both
    // ways must lead to the same placement.
    if (via == QLatin1String("button"))
        m_w->helpButton->click();
    else
        m_w->help();
    vantrel::SimpleDialog *dialog = m_w->help_dialog;
    QVERIFY(dialog->isVisible());
    QTRY_COMPARE(dialog->pos(), beside_window(*m_w));
    // Turns the comparison into the table's 1 or -1: a dialog at x = 400 beside a window at x =
    // 100 gives 1.
    QCOMPARE(dialog->x() > m_w->x() ? 1 : -1, side);
    // An equality of two booleans, so the rows with false also require that the dialog does not
    // end on that row.
    QCOMPARE(dialog->frameGeometry().bottom() == dialog->screen()->availableGeometry().bottom() - 1, movedUp);
    // Modeless: the main window stays usable.
    QVERIFY(!dialog->isModal());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

void TestHelp::help_shown_restoredAndRaisedNotMoved_data()
{
    QTest::addColumn<Qt::WindowState>("state"); // what the dialog was given before help
    QTest::addColumn<bool>("closed");
    QTest::newRow("visible: raised where it is") << Qt::WindowNoState << false;
    QTest::newRow("minimized: restored where it was") << Qt::WindowMinimized << false;
    QTest::newRow("maximized: restored where it was") << Qt::WindowMaximized << false;
    QTest::newRow("closed by Ok: placed beside the window anew") << Qt::WindowNoState << true;
}

void TestHelp::help_shown_restoredAndRaisedNotMoved()
{
    QFETCH(Qt::WindowState, state);
    QFETCH(bool, closed);
    QVERIFY(showWindowAt(QPoint(100, 100)));
    vantrel::SimpleDialog *dialog = m_w->help_dialog;
    m_w->help();
    QTRY_VERIFY(dialog->isVisible());
    // A place that differs from the one beside the window at (100, 100), so staying put and being
    // placed again can be told apart.
    const QPoint userPlace(20, 30);
    dialog->move(userPlace);
    QTRY_COMPARE(dialog->pos(), userPlace);
    if (state == Qt::WindowMinimized)
        dialog->showMinimized();
    else if (state == Qt::WindowMaximized)
        dialog->showMaximized();
    // The window system may change the state later. Calling help too early would test a dialog
    // that is still in its normal state.
    QTRY_COMPARE(dialog->windowState(), state);
    if (closed)
        dialog->accept();
    // A placement beside the window would now land elsewhere.
    m_w->move(300, 200);
    QTRY_COMPARE(m_w->pos(), QPoint(300, 200));

    m_w->help();
    QVERIFY(dialog->isVisible());
    QTRY_COMPARE(dialog->windowState(), Qt::WindowNoState);
    // accept() hides the dialog, so the next call places it beside the window's new position. In
    // the other rows it has to be back at (20, 30), also after being minimized or maximized.
    QTRY_COMPARE(dialog->pos(), closed ? beside_window(*m_w) : userPlace);
}

void TestHelp::about_showsBoxOnWindow()
{
    ModalCatcher catcher;
    QWidget *parent = nullptr;
    // The timer can fire only once about() runs an event loop, that is while the box is open.
    // After the call returns there is no active modal widget left to ask for its parent.
    QTimer::singleShot(0, this, [&parent] {
        if (QWidget *box = QApplication::activeModalWidget())
            parent = box->parentWidget();
    });
    m_w->about();
    QCOMPARE(catcher.boxes.size(), 1);
    QCOMPARE(catcher.boxes.at(0).title, QStringLiteral("About Vantrel v6.3"));
    QCOMPARE(catcher.boxes.at(0).text, vantrel::_about_text);
    // A message box detects the format by itself, and the links in the text work only if it takes
    // the text for rich text.
    QVERIFY(Qt::mightBeRichText(catcher.boxes.at(0).text));
    QCOMPARE(catcher.boxes.at(0).buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(parent, m_w.get());
}

void TestHelp::firstStartHelp_centresShowsHelpStoresFlag()
{
    QVERIFY(m_w->show_first_help);
    QVERIFY(showWindowAt(QPoint(10, 10)));
    // Emptied once more after the window has been moved and shown, so the keys counted at the end
    // come from run_first_start_help.
    clear_test_settings();

    vantrel::run_first_start_help(*m_w);
    // The window's size without its frame goes into the centring, unlike beside_window, which
    // works with frames.
    const QPoint centred = vantrel::center_position(m_w->screen()->availableGeometry(), m_w->size());
    QTRY_COMPARE(m_w->pos(), centred);
    QVERIFY(m_w->help_dialog->isVisible());
    // Beside the centred window, not where the window was before.
    QTRY_COMPARE(m_w->help_dialog->pos(), beside_window(*m_w));
    QVERIFY(!m_w->show_first_help);

    const QSettings store;
    QCOMPARE(store.value(QStringLiteral("General/ShowHelp")), QVariant(false));
    // The stored position is the centred one, so it was saved after the move and not at (10, 10).
    QCOMPARE(store.value(QStringLiteral("MainWindow/Position")), QVariant(centred));
    QCOMPARE(store.allKeys().size(), 6);
}

QTEST_MAIN(TestHelp)
#include "tst_help.moc"
