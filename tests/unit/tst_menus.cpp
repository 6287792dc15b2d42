/*
 * Checks a main window's menus from the outside: which actions exist and how they are set up, how
 * menus and shortcuts lead to them, and what triggering them does. QtTest calls init() before a
 * test row and cleanup() after it, so a row starts with a new window built over a small word list
 * and cleared settings. Data rows name actions as strings, which action() turns into the window's
 * members. Tests that need focus or key input go through showWindow() first; the others leave the
 * window hidden. Modal boxes are handled by a ModalCatcher created before the trigger and read
 * after it.
 */
#include "modalcatcher.h"
#include "openwindows.h"
#include "platform/uninstall.h"
#include "program/program.h"
#include "testprogram.h"
#include "ui/mainwindow.h"
#include "ui/simpledialog.h"
#include "xzfixture.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QFontDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using vantrel::MainWindow;

namespace {

// Lines have the form key, colon, words, where the key is the letters in alphabetical order.
// Typing "stop" therefore fills the list with stop, pots and tops, and the tests below rely on
// that order: item(0) is "stop" and item(2) is "tops".
const char FIXTURE[] = "opst:stop pots tops\n"
                       "eno:one eon\n";

using ActionMember = QAction *MainWindow::*;

// The window's actions by member name, so that data rows can name them.
const std::pair<const char *, ActionMember> ACTIONS[] = {
    {"copy_act", &MainWindow::copy_act},
    {"paste_lineEdit_act", &MainWindow::paste_lineEdit_act},
    {"clear_history_act", &MainWindow::clear_history_act},
    {"font_act", &MainWindow::font_act},
    {"help_act", &MainWindow::help_act},
    {"about_act", &MainWindow::about_act},
    {"about_qt_act", &MainWindow::about_qt_act},
    {"default_settings_act", &MainWindow::default_settings_act},
    {"uninstall_qt_act", &MainWindow::uninstall_qt_act},
    {"context_copy_act", &MainWindow::context_copy_act},
    {"menu_separator_act", &MainWindow::menu_separator_act},
};

// Searches ACTIONS linearly and reads the matching member from w. A name missing from the table
// yields a null pointer, which actions() catches with QVERIFY; the other callers use the result
// directly, so a name used in their rows has to be in the table.
QAction *action(const MainWindow &w, const QString &member)
{
    for (const auto &[name, pointer] : ACTIONS) {
        if (member == QLatin1String(name))
            return w.*pointer;
    }
    return nullptr;
}

// What QAction reports as its tool tip when none was set: its text without mnemonic and ellipsis.
QString default_tool_tip(const QString &text)
{
    // Asking a temporary QAction leaves the stripping to Qt itself: "Change Fon&t..." comes back
    // as "Change Font", without the rule being repeated here.
    return QAction(text).toolTip();
}

} // namespace

// The slots ending in _data supply the rows for the slot of the same name without the suffix;
// QtTest pairs them by name, so both have to be renamed together.
class TestMenus : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void actions_data();
    void actions();
    void shortcuts_unambiguous();
    void menuBar_menusAndEntries();
    void contextMenu_onlyCopy();

    void shortcut_reachesItsAction_data();
    void shortcut_reachesItsAction();
    void copyActions_copySelection_data();
    void copyActions_copySelection();
    void paste_insertsClipboardText();
    void clearHistory_emptiesAndWritesAtOnce();
    void help_showsHelpDialog();
    void font_opensFontDialog();
    void about_showsAboutBox();
    void aboutQt_showsToolkitBox();
    void questions_askedAndNoChangesNothing_data();
    void questions_askedAndNoChangesNothing();
    void statusTips_shownWhileMovingThroughMenu_data();
    void statusTips_shownWhileMovingThroughMenu();

private:
    bool showWindow();

    // One directory serves the whole run. It is declared before m_w because members are destroyed
    // in reverse order, so the window goes before the directory is removed.
    QTemporaryDir m_dir;
    // Replaced by init() for a row and released by cleanup().
    // clearHistory_emptiesAndWritesAtOnce() also replaces it midway, so pointers taken from an
    // earlier window must not be kept.
    std::unique_ptr<MainWindow> m_w;
};

void TestMenus::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

// The order matters: paths, settings and word list have to be in place before the window is
// constructed, because its constructor already runs a first search.
void TestMenus::init()
{
    init_test_program(m_dir.filePath(QStringLiteral("list.txt.xz")), m_dir.filePath(QStringLiteral("Vantrel.log")));
    clear_test_settings();
    // The word list is written again for a row, so a test cannot see what an earlier one left in
    // the file.
    QVERIFY(write_xz_file(vantrel::_dict, FIXTURE));
    m_w = std::make_unique<MainWindow>();
}

// The font dialog opened by a test is still showing at this point, so it is rejected while its
// window exists. The check for open modal windows comes last, once the window is gone.
void TestMenus::cleanup()
{
    if (m_w && m_w->fdialog)
        m_w->fdialog->reject();
    m_w.reset();
    verify_no_modal_window_open();
}

// Returns false if the window does not become active before Qt's timeout. Focus and shortcuts
// depend on an active window, so callers wrap the call in QVERIFY.
bool TestMenus::showWindow()
{
    m_w->show();
    return QTest::qWaitForWindowActive(m_w.get());
}

void TestMenus::actions_data()
{
    QTest::addColumn<QString>("member");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QKeySequence>("shortcut");
    QTest::addColumn<QString>("statusTip");
    QTest::addColumn<QString>("toolTip"); // null: none set

    // An empty key sequence stands for "no shortcut"; actions() turns it into an empty list.
    const QKeySequence none;
    QTest::newRow("copy") << "copy_act"
                          << "&Copy" << QKeySequence(QStringLiteral("Ctrl+C"))
                          << "Copy the selected items in the list to the clipboard"
                          << "Copy the selected items in\nthe list to the clipboard";
    QTest::newRow("paste") << "paste_lineEdit_act"
                           << "Paste" << QKeySequence(QStringLiteral("Ctrl+V")) << "Paste the clipboard contents"
                           << "Paste the clipboard contents";
    QTest::newRow("clear history") << "clear_history_act"
                                   << "Clear History" << none << "Clear the user's past & current entries" << QString();
    QTest::newRow("font") << "font_act"
                          << "Change Fon&t..." << QKeySequence(QStringLiteral("Ctrl+T"))
                          << "Set a font family, style and point size" << QString();
    QTest::newRow("help") << "help_act"
                          << "&Help" << QKeySequence(Qt::Key_Help) << "Show Vantrel's Help box" << QString();
    QTest::newRow("about: no shortcut") << "about_act"
                                        << "&About Vantrel" << none << "Show Vantrel's About box" << QString();
    QTest::newRow("about Qt") << "about_qt_act"
                              << "About &Qt" << none << "Show the Qt library's About box" << QString();
    QTest::newRow("defaults") << "default_settings_act"
                              << "Set Vantrel settings to factory defaults. . ." << none << "Set to defaults"
                              << "set to defaults";
    QTest::newRow("uninstall") << "uninstall_qt_act"
                               << "Uninstall Vantrel. . ." << none << "Uninstall Vantrel"
                               << "Uninstall Vantrel";
    // Has the same visible word as the Edit menu's Copy but is a separate action without a
    // shortcut, so Ctrl+C keeps a single owner.
    QTest::newRow("context copy") << "context_copy_act"
                                  << "Copy" << none << QString() << QString();
    QTest::newRow("separator") << "menu_separator_act" << QString() << none << QString() << QString();
}

void TestMenus::actions()
{
    QFETCH(QString, member);
    QFETCH(QString, text);
    QFETCH(QKeySequence, shortcut);
    QFETCH(QString, toolTip);
    // Looked up in the current window, since init() has built a new one for this row.
    QAction *a = action(*m_w, member);
    QVERIFY(a);
    QCOMPARE(a->parent(), m_w.get());
    QCOMPARE(a->text(), text);
    // A row without a shortcut expects a list of no entries. Wrapping the empty sequence would
    // give a list of one empty entry, which is not equal to it.
    QCOMPARE(a->shortcuts(), shortcut.isEmpty() ? QList<QKeySequence>() : QList<QKeySequence>{shortcut});
    QCOMPARE(a->shortcutContext(), Qt::WindowShortcut);
    // QTEST fetches the expected value from the named column itself, so there is no QFETCH for it.
    // A null and an empty QString compare equal, so rows without a status tip accept either.
    QTEST(a->statusTip(), "statusTip");
    // Here null and empty do differ: only a null tool tip in the row selects Qt's derived default.
    // For the font row that is "Change Font".
    QCOMPARE(a->toolTip(), toolTip.isNull() ? default_tool_tip(text) : toolTip);
    QCOMPARE(a->isSeparator(), member == QLatin1String("menu_separator_act"));
    // The copy actions follow the selection from the constructor's first search on.
    if (a != m_w->copy_act && a != m_w->context_copy_act)
        QVERIFY(a->isEnabled());
    QVERIFY(!a->isCheckable());
    QVERIFY(a->icon().isNull());
    QCOMPARE(a->menuRole(), QAction::TextHeuristicRole);
}

void TestMenus::shortcuts_unambiguous()
{
    // "Ctrl+T" is the font command's alone: a second owner would make it reach neither.
    QMap<QKeySequence, QStringList> owners;
    // findChildren() descends through all levels, so actions owned by menus or other child widgets
    // are counted too, not just those listed in ACTIONS.
    for (const QAction *a : m_w->findChildren<QAction *>()) {
        for (const QKeySequence &k : a->shortcuts())
            owners[k] << a->text();
    }
    // On failure the message names the key and its owners, in the form "Ctrl+V: Paste,Other".
    for (auto it = owners.cbegin(); it != owners.cend(); ++it)
        QVERIFY2(it.value().size() == 1, qPrintable(it.key().toString() + QStringLiteral(": ") + it.value().join(u',')));
    // The loop above would also pass if Ctrl+T had no owner at all; this line pins it to the font
    // action.
    QCOMPARE(owners.value(QKeySequence(QStringLiteral("Ctrl+T"))), QStringList{QStringLiteral("Change Fon&t...")});
}

void TestMenus::menuBar_menusAndEntries()
{
    QCOMPARE(m_w->menuBar(), m_w->menubar);
    // actions() returns the entries in display order, so the index checks below also fix the order
    // of the menus. The status tip rows use the same indexes.
    const QList<QAction *> bar = m_w->menubar->actions();
    QCOMPARE(bar.size(), 3);
    QCOMPARE(bar.at(0)->menu(), m_w->fileMenu);
    QCOMPARE(bar.at(1)->menu(), m_w->editMenu);
    QCOMPARE(bar.at(2)->menu(), m_w->helpMenu);
    QCOMPARE(m_w->fileMenu->title(), QStringLiteral("&File"));
    QCOMPARE(m_w->editMenu->title(), QStringLiteral("&Edit"));
    QCOMPARE(m_w->helpMenu->title(), QStringLiteral("&Help"));

    // The File menu is in the bar although it has no entries.
    QVERIFY(m_w->fileMenu->actions().isEmpty());
    // Whole lists are compared, so an added, missing or moved entry fails, the separator included.
    // The extra parentheses keep the commas inside the braces from being read as further macro
    // arguments.
    QCOMPARE(m_w->editMenu->actions(), (QList<QAction *>{m_w->copy_act, m_w->paste_lineEdit_act, m_w->font_act,
                                                         m_w->menu_separator_act, m_w->clear_history_act}));
    QCOMPARE(m_w->helpMenu->actions(), (QList<QAction *>{m_w->help_act, m_w->about_act, m_w->about_qt_act,
                                                         m_w->default_settings_act, m_w->uninstall_qt_act}));
}

void TestMenus::contextMenu_onlyCopy()
{
    // With this policy Qt builds the context menu from the widget's own actions(), so the policy
    // and the list checked next together determine what a right click shows.
    QCOMPARE(m_w->listWidget->contextMenuPolicy(), Qt::ActionsContextMenu);
    QCOMPARE(m_w->listWidget->actions(), QList<QAction *>{m_w->context_copy_act});
}

void TestMenus::shortcut_reachesItsAction_data()
{
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QString>("member");
    QTest::newRow("Ctrl+C") << QKeySequence(QStringLiteral("Ctrl+C")) << "copy_act";
    QTest::newRow("Ctrl+V") << QKeySequence(QStringLiteral("Ctrl+V")) << "paste_lineEdit_act";
    QTest::newRow("Ctrl+T") << QKeySequence(QStringLiteral("Ctrl+T")) << "font_act";
    QTest::newRow("Help key") << QKeySequence(Qt::Key_Help) << "help_act";
}

void TestMenus::shortcut_reachesItsAction()
{
    QFETCH(QKeySequence, keys);
    QFETCH(QString, member);
    QVERIFY(showWindow());
    // Gives the Ctrl+V row known content to paste, independent of what the clipboard held before.
    QGuiApplication::clipboard()->setText(QStringLiteral("eon"));
    m_w->lineEdit->setText(QStringLiteral("stop"));
    // The result list has the focus: the letters field would take Ctrl+C and Ctrl+V as its own keys.
    m_w->listWidget->setFocus();
    // A selection is needed for the Ctrl+C row: Copy follows the selection, and a disabled action
    // does not respond to its shortcut.
    m_w->listWidget->item(0)->setSelected(true);
    QTRY_VERIFY(m_w->listWidget->hasFocus());
    // The spy has to be connected before the keys are sent, or the signal would be missed.
    QSignalSpy triggered(action(*m_w, member), &QAction::triggered);
    QTest::keySequence(m_w.get(), keys);
    // Exactly one signal: zero would mean that the keys went elsewhere or were ambiguous, two that
    // the action ran twice.
    QCOMPARE(triggered.size(), 1);
}

void TestMenus::copyActions_copySelection_data()
{
    QTest::addColumn<QString>("member");
    QTest::addColumn<bool>("listFocus");
    QTest::addColumn<QString>("copied");
    QTest::newRow("Edit menu's Copy, list focused") << "copy_act" << true << "stop\ntops";
    QTest::newRow("Edit menu's Copy, letters focused") << "copy_act" << false << "sto";
    QTest::newRow("context menu's Copy, list focused") << "context_copy_act" << true << "stop\ntops";
    QTest::newRow("context menu's Copy, letters focused") << "context_copy_act" << false << "sto";
}

// Both widgets hold a selection at the same time, "sto" in the letters field and two rows in the
// list, so the focus alone decides which one is copied. Both Copy actions have to follow that
// rule.
void TestMenus::copyActions_copySelection()
{
    QFETCH(QString, member);
    QFETCH(bool, listFocus);
    QVERIFY(showWindow());
    // A marker text: if the action copied nothing, the clipboard would still read "before" and the
    // comparison would fail.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    m_w->lineEdit->setText(QStringLiteral("stop"));
    m_w->lineEdit->setSelection(0, 3);
    m_w->listWidget->item(0)->setSelected(true);
    // Leaving out item(1), "pots", shows that only selected rows are copied, joined by a line
    // break.
    m_w->listWidget->item(2)->setSelected(true);
    (listFocus ? static_cast<QWidget *>(m_w->listWidget) : m_w->lineEdit)->setFocus();
    // Focus changes may arrive through the event loop, so the test waits for the change before it
    // triggers the action.
    QTRY_VERIFY(listFocus ? m_w->listWidget->hasFocus() : m_w->lineEdit->hasFocus());
    action(*m_w, member)->trigger();
    QTEST(QGuiApplication::clipboard()->text(), "copied");
}

void TestMenus::paste_insertsClipboardText()
{
    QVERIFY(showWindow());
    // setText() leaves the cursor at the end, so pasting "op" after "st" gives "stop".
    m_w->lineEdit->setText(QStringLiteral("st"));
    // With the focus on the list, the test shows that Paste writes to the letters field even when
    // that field is not focused.
    m_w->listWidget->setFocus();
    QTRY_VERIFY(m_w->listWidget->hasFocus());
    QGuiApplication::clipboard()->setText(QStringLiteral("op"));
    m_w->paste_lineEdit_act->trigger();
    QCOMPARE(m_w->lineEdit->text(), QStringLiteral("stop"));
    // The pasted text has already been searched when trigger() returns; no waiting is involved.
    QCOMPARE(m_w->listWidget->item(0)->text(), QStringLiteral("stop"));
}

void TestMenus::clearHistory_emptiesAndWritesAtOnce()
{
    // The window from init() goes before the store is filled, so nothing it might save on closing
    // can replace the two entries.
    m_w.reset();
    clear_test_settings();
    {
        // The inner block ends the QSettings object's life, which writes its values out before the
        // new window reads them.
        QSettings store;
        store.setValue(QStringLiteral("General/ComboBoxItems"),
                       QStringList{QStringLiteral("one"), QStringLiteral("two")});
    }
    m_w = std::make_unique<MainWindow>();
    QCOMPARE(m_w->comboBox->count(), 2);
    // This entry was added after loading and is not in the store, so clearing has to cover both
    // the loaded and the new entries.
    m_w->comboBox->addItem(QStringLiteral("three"));
    m_w->clear_history_act->trigger();
    QCOMPARE(m_w->comboBox->count(), 0);
    // Read through a separate QSettings while the window is still open, so the clearing cannot
    // have waited for the window to close. A removed key and a stored empty list both pass.
    QCOMPARE(QSettings().value(QStringLiteral("General/ComboBoxItems")).toStringList(), QStringList());
}

void TestMenus::help_showsHelpDialog()
{
    QVERIFY(!m_w->help_dialog->isVisible());
    m_w->help_act->trigger();
    // The dialog exists before its first use and is merely hidden. trigger() returns while it is
    // visible, so showing it does not block.
    QVERIFY(m_w->help_dialog->isVisible());
    m_w->help_dialog->close();
}

void TestMenus::font_opensFontDialog()
{
    // Unlike the help dialog, the font dialog is not there until the action is triggered. It is
    // left open here, and cleanup() rejects it.
    QVERIFY(!m_w->fdialog);
    m_w->font_act->trigger();
    QVERIFY(m_w->fdialog);
    QVERIFY(m_w->fdialog->isVisible());
}

void TestMenus::about_showsAboutBox()
{
    // Has to exist before the trigger, since a modal box holds up trigger() until it is closed.
    ModalCatcher catcher;
    m_w->about_act->trigger();
    QCOMPARE(catcher.boxes.size(), 1);
    // The version is written out in this title, so a new version number needs a change here too.
    QCOMPARE(catcher.boxes.at(0).title, QStringLiteral("About Vantrel v6.3"));
    QCOMPARE(catcher.boxes.at(0).text, vantrel::_about_text);
}

void TestMenus::aboutQt_showsToolkitBox()
{
    ModalCatcher catcher;
    m_w->about_qt_act->trigger();
    QCOMPARE(catcher.boxes.size(), 1);
    QCOMPARE(catcher.boxes.at(0).title, QStringLiteral("About Qt"));
    // qVersion() gives the version of the Qt library loaded at run time, which can differ from the
    // one compiled against.
    QVERIFY(catcher.boxes.at(0).text.contains(QLatin1String(qVersion())));
}

void TestMenus::questions_askedAndNoChangesNothing_data()
{
    QTest::addColumn<QString>("member");
    QTest::addColumn<QString>("question");
    QTest::newRow("factory defaults") << "default_settings_act"
                                      << "Do you want to change all Vantrel settings to their factory default values?";
    QTest::newRow("uninstall") << "uninstall_qt_act" << vantrel::uninstall_question_text(QStringLiteral("Vantrel"));
}

void TestMenus::questions_askedAndNoChangesNothing()
{
    QFETCH(QString, member);
    m_w->lineEdit->setText(QStringLiteral("stop"));
    m_w->move(321, 234);
    // The position is read back instead of assuming (321, 234), as the platform may place the
    // window differently.
    const QPoint pos = m_w->pos();
    // Answers the question with No, the branch under test.
    ModalCatcher catcher({}, QMessageBox::No);
    action(*m_w, member)->trigger();
    // Guards the at(0) calls below; a failed QVERIFY leaves the function.
    QVERIFY(!catcher.boxes.isEmpty());
    QCOMPARE(catcher.boxes.at(0).title, QStringLiteral("Vantrel"));
    QTEST(catcher.boxes.at(0).text, "question");
    QCOMPARE(catcher.boxes.at(0).icon, QMessageBox::Question);
    QCOMPARE(catcher.boxes.at(0).buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(m_w->lineEdit->text(), QStringLiteral("stop"));
    QCOMPARE(m_w->pos(), pos);
    // Declining must also leave the flag for writing preferences set, not only the visible state.
    QVERIFY(m_w->writePreferences);
}

void TestMenus::statusTips_shownWhileMovingThroughMenu_data()
{
    // The bar holds File at 0, Edit at 1 and Help at 2.
    QTest::addColumn<int>("menu"); // index in the menu bar
    QTest::addColumn<QStringList>("members");
    // Four names for five menu entries: the separator is left out because the Down key skips it.
    QTest::newRow("Edit") << 1
                          << QStringList{QStringLiteral("copy_act"), QStringLiteral("paste_lineEdit_act"),
                                         QStringLiteral("font_act"), QStringLiteral("clear_history_act")};
    QTest::newRow("Help") << 2
                          << QStringList{QStringLiteral("help_act"), QStringLiteral("about_act"),
                                         QStringLiteral("about_qt_act"), QStringLiteral("default_settings_act"),
                                         QStringLiteral("uninstall_qt_act")};
}

void TestMenus::statusTips_shownWhileMovingThroughMenu()
{
    QFETCH(int, menu);
    QFETCH(QStringList, members);
    QVERIFY(showWindow());
    m_w->lineEdit->setText(QStringLiteral("stop"));
    m_w->lineEdit->selectAll(); // enables Copy, which the menu would pass over otherwise
    QMenuBar *bar = m_w->menubar;
    QMenu *popup = bar->actions().at(menu)->menu();
    // The click goes to the middle of the menu's title, in the bar's own coordinates, so it does
    // not depend on fonts or title widths.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(popup->menuAction()).center());
    QTRY_VERIFY(popup->isVisible());
    // Down moves to the next entry and passes over the separator.
    for (const QString &member : members) {
        // Opening by mouse leaves no entry active, so the first Down lands on the first name in
        // the list and the loop stays in step with the menu.
        QTest::keyClick(popup, Qt::Key_Down);
        QCOMPARE(popup->activeAction(), action(*m_w, member));
        QCOMPARE(m_w->statusbar->currentMessage(), action(*m_w, member)->statusTip());
    }
    // Closes the popup before the row ends, so it is not still open when cleanup() destroys the
    // window.
    QTest::keyClick(popup, Qt::Key_Escape);
    QTRY_VERIFY(!popup->isVisible());
}

QTEST_MAIN(TestMenus)
#include "tst_menus.moc"
