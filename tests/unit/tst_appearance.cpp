/*
 * Checks how the main window styles the program: one sheet on the application object for the
 * colours, and a font sheet on each top-level window for previewed and accepted fonts. Before each
 * test init() puts a known font in the settings and builds a new window, so that a font the window
 * has read can be told from the default one. The tests then work the font dialog or send events by
 * hand, and compare what must change separately: the application's sheet, the windows' own sheets,
 * the window's font and the stored one. The application and its sheet outlive each window, so
 * init() has to reset them.
 */
#include "openwindows.h"
#include "program/program.h"
#include "testprogram.h"
#include "ui/fontcss.h"
#include "ui/lightDarkStyles.h"
#include "ui/mainwindow.h"
#include "ui/simpledialog.h"
#include "xzfixture.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using vantrel::MainWindow;

namespace {

// Differs from the program's own sheet, so a test that puts it on the application can tell a
// window that set the light sheet again from one that did nothing.
const QString OTHER_SHEET = QStringLiteral("QWidget { background-color: #ff0000; }");

// An italic font of this machine (so that the font dialog can show it), not the default one.
QFont user_font()
{
    // A stored font of the default family could hide a window that never read the setting.
    const QString defaultFamily = QApplication::font().family();
    for (const QString &family : QFontDatabase::families()) {
        // Qt puts a foundry in brackets after a family name that several foundries share, font
        // dialogs leave private families out, and a family that does not scale smoothly may lack
        // the sizes from 9 to 24 points that the tests ask for.
        if (family == defaultFamily || family.contains(u'[') || QFontDatabase::isPrivateFamily(family)
            || !QFontDatabase::isSmoothlyScalable(family))
            continue;
        for (const QString &style : QFontDatabase::styles(family)) {
            if (QFontDatabase::italic(family, style)) {
                QFont font(family, 14);
                // The family and size alone give an upright font, even though the style just found
                // is italic.
                font.setItalic(true);
                return font;
            }
        }
    }
    // Reached only when no family passes the filter and has an italic style; the result is then
    // the application's default font.
    return QFont();
}

using Windows = QList<QPointer<QWidget>>;

// Taken before the step under test. The QPointers turn null when a window is deleted in the
// meantime, so that sheets_of() can skip it instead of reading freed memory.
Windows top_levels()
{
    Windows windows;
    for (QWidget *top : QApplication::topLevelWidgets())
        windows << top;
    return windows;
}

// Every window and every widget inside one, with its own style sheet.
QStringList own_sheets()
{
    QStringList sheets;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        sheets << top->styleSheet();
        // findChildren() goes down through all levels and also finds dialogs that have a parent.
        // Such a dialog is listed twice, here and as a top level, so the length of the list is not
        // the number of widgets.
        for (const QWidget *child : top->findChildren<QWidget *>())
            sheets << child->styleSheet();
    }
    return sheets;
}

// The own style sheets of the windows that still exist; restyling may make new ones (a combo
// box's popup, say), which inherit the font from their parent widget instead.
QStringList sheets_of(const Windows &windows)
{
    QStringList sheets;
    for (const QWidget *top : windows) {
        if (top)
            sheets << top->styleSheet();
    }
    return sheets;
}

// Comparing whole lists, with the length taken from the actual one, lets QCOMPARE report the index
// of the first widget that differs.
QStringList repeated(const QString &text, qsizetype n)
{
    QStringList list;
    for (qsizetype i = 0; i < n; ++i)
        list << text;
    return list;
}

} // namespace

class TestAppearance : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test calls init() and cleanup() around each row of a data table too, so rows do not see
    // each other's window.
    void init();
    void cleanup();

    void construction_lightSheetAndUserFont();
    void changeEvent_onlyThemeChangeSetsSheet_data();
    void changeEvent_onlyThemeChangeSetsSheet();
    void themeChange_whileFontDialogOpen_keepsPreview();
    void fontDialog_opens();
    void fontDialog_previewRestylesEveryWindow();
    void fontDialog_finish_data();
    void fontDialog_finish();
    void fontDialog_secondRequestRaisesOpenOne();
    void acceptedFont_reachesStoreAtNextWrite();
    void familyWithQuoteOrBackslash_sheetAcceptedAndFamilyShown_data();
    void familyWithQuoteOrBackslash_sheetAcceptedAndFamilyShown();

private:
    QTemporaryDir m_dir;
    // Chosen once for the run and stored again before each test; later comparisons use it to mean
    // "unchanged".
    QFont m_userFont;
    std::unique_ptr<MainWindow> m_w;
};

void TestAppearance::initTestCase()
{
    QVERIFY(m_dir.isValid());
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    // The tests compare with LIGHT_STYLESHEET, which a dark desktop would make wrong.
    // QStyleHints::colorScheme() exists from Qt 6.5 on, hence the version guard.
    QVERIFY2(QGuiApplication::styleHints()->colorScheme() != Qt::ColorScheme::Dark,
             "the offscreen platform is expected to report no dark scheme");
#endif
    m_userFont = user_font();
}

void TestAppearance::init()
{
    init_test_program(m_dir.filePath(QStringLiteral("list.txt.xz")), m_dir.filePath(QStringLiteral("Vantrel.log")));
    // Clearing has to come before the font is stored, and both before the window is made, because
    // construction_lightSheetAndUserFont() expects the new window to have the stored font already.
    clear_test_settings();
    QSettings().setValue(QStringLiteral("General/fontString"), m_userFont.toString());
    QVERIFY(write_xz_file(vantrel::_dict, "opst:stop pots\n"));
    // Sheets left from an earlier test must not pass for this window's.
    qApp->setStyleSheet(OTHER_SHEET);
    m_w = std::make_unique<MainWindow>();
    m_w->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_w.get()));
}

void TestAppearance::cleanup()
{
    // The dialog is ended while its parent window still exists; fdialog is null when none is open.
    if (m_w && m_w->fdialog)
        m_w->fdialog->reject();
    m_w.reset();
    QTest::qWait(0); // lets the font dialog delete itself
    verify_no_modal_window_open();
}

void TestAppearance::construction_lightSheetAndUserFont()
{
    QCOMPARE(qApp->styleSheet(), vantrel::LIGHT_STYLESHEET);
    // The length comes from own_sheets() itself, so this says that each widget's own sheet is
    // empty. At start-up the font arrives through QApplication::font(), not through a sheet.
    QCOMPARE(own_sheets(), repeated(QString(), own_sheets().size()));
    QCOMPARE(m_w->font.toString(), m_userFont.toString());
    QCOMPARE(QApplication::font().toString(), m_userFont.toString());
}

void TestAppearance::changeEvent_onlyThemeChangeSetsSheet_data()
{
    QTest::addColumn<QEvent::Type>("type");
    QTest::addColumn<bool>("setsSheet");
    QTest::newRow("theme change") << QEvent::ThemeChange << true;
    QTest::newRow("palette change") << QEvent::PaletteChange << false;
    // Setting an application sheet itself sends style changes to the widgets, so a window that
    // answered this type with a new sheet would set off the next one.
    QTest::newRow("style change") << QEvent::StyleChange << false;
    QTest::newRow("window state change") << QEvent::WindowStateChange << false;
}

void TestAppearance::changeEvent_onlyThemeChangeSetsSheet()
{
    QFETCH(QEvent::Type, type);
    QFETCH(bool, setsSheet);
    // Gives the windows font sheets that are not empty; without them the last comparison could not
    // show that a theme change keeps a font.
    m_w->preview_font(m_userFont);
    const QStringList fontSheets = own_sheets();
    qApp->setStyleSheet(OTHER_SHEET);
    QEvent event(type);
    // sendEvent() delivers before it returns, so the event can live on the stack and the result
    // can be checked at once.
    QApplication::sendEvent(m_w.get(), &event);
    QCOMPARE(qApp->styleSheet(), setsSheet ? vantrel::LIGHT_STYLESHEET : OTHER_SHEET);
    QCOMPARE(own_sheets(), fontSheets);
}

void TestAppearance::themeChange_whileFontDialogOpen_keepsPreview()
{
    m_w->change_app_font();
    QFont preview = m_userFont;
    preview.setPointSize(20);
    m_w->fdialog->setCurrentFont(preview);
    // Taken while the dialog is open, so the dialog's own sheet is compared too.
    const Windows windows = top_levels();
    const QStringList previewSheets = sheets_of(windows);
    // Shows that the preview arrived; otherwise two lists of empty sheets would compare equal
    // below.
    QVERIFY(previewSheets.first().contains(QLatin1String("font-size: 20pt")));
    qApp->setStyleSheet(OTHER_SHEET);
    QEvent event(QEvent::ThemeChange);
    QApplication::sendEvent(m_w.get(), &event);
    QCOMPARE(qApp->styleSheet(), vantrel::LIGHT_STYLESHEET);
    QCOMPARE(sheets_of(windows), previewSheets);
    QVERIFY(m_w->fdialog->isVisible());
}

void TestAppearance::fontDialog_opens()
{
    // The call returns with the dialog still open, which lets the test work it through
    // m_w->fdialog.
    m_w->change_app_font();
    QFontDialog *dialog = m_w->fdialog;
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->parent(), m_w.get());
    QCOMPARE(dialog->windowModality(), Qt::WindowModal);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Change Vantrel Font"));
    // Closing deletes the dialog, and fdialog turns null with it, as fontDialog_finish() checks.
    QVERIFY(dialog->testAttribute(Qt::WA_DeleteOnClose));
    // Compared part by part, since the font that the dialog builds from its lists can carry more
    // than the one it was given, such as a style name.
    QCOMPARE(dialog->currentFont().family(), m_userFont.family());
    QCOMPARE(dialog->currentFont().pointSize(), m_userFont.pointSize());
    QCOMPARE(dialog->currentFont().italic(), true);
    // Opening shows no preview yet.
    QCOMPARE(own_sheets(), repeated(QString(), own_sheets().size()));
}

void TestAppearance::fontDialog_previewRestylesEveryWindow()
{
    m_w->change_app_font();
    QSignalSpy changed(m_w->fdialog.data(), &QFontDialog::currentFontChanged);
    // The second size shows that a preview replaces the sheet of the one before it.
    for (const int size : {18, 24}) {
        QFont preview = m_userFont;
        preview.setPointSize(size);
        const Windows windows = top_levels();
        m_w->fdialog->setCurrentFont(preview);
        QVERIFY(!changed.isEmpty());
        // The expected text comes from the font that the signal carried, as the dialog may not
        // hand on the exact font it was given.
        const QString css = vantrel::font_to_css(changed.last().at(0).value<QFont>());
        QVERIFY2(css.contains(QStringLiteral("font-size: %1pt").arg(size)), qPrintable(css));
        const QStringList sheets = sheets_of(windows);
        QVERIFY(sheets.size() >= 3); // the main window, the help dialog and the font dialog at least
        QCOMPARE(sheets, repeated(css, sheets.size()));
    }
    // A preview touches only the sheets; the window's font changes on acceptance.
    QCOMPARE(m_w->font.toString(), m_userFont.toString());
    QCOMPARE(qApp->styleSheet(), vantrel::LIGHT_STYLESHEET);
}

void TestAppearance::fontDialog_finish_data()
{
    QTest::addColumn<QList<int>>("previewSizes");
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("accepted");
    // Goes above the 14 points of the user's font and then below, so neither the largest nor the
    // last preview can pass for the font to restore.
    QTest::newRow("cancel after several previews") << QList<int>{18, 24, 9} << "reject" << false;
    QTest::newRow("cancel without preview") << QList<int>() << "reject" << false;
    QTest::newRow("window closed after a preview") << QList<int>{18} << "close" << false;
    QTest::newRow("accept after previews") << QList<int>{18, 24} << "accept" << true;
    QTest::newRow("accept without preview") << QList<int>() << "accept" << true;
}

void TestAppearance::fontDialog_finish()
{
    QFETCH(QList<int>, previewSizes);
    QFETCH(QString, how);
    QFETCH(bool, accepted);
    m_w->change_app_font();
    const QPointer<QFontDialog> dialog = m_w->fdialog;
    for (const int size : previewSizes) {
        QFont preview = m_userFont;
        preview.setPointSize(size);
        dialog->setCurrentFont(preview);
    }
    // Read before the dialog ends. Without a preview this is the font it opened with, and that is
    // what accepting has to give.
    const QFont shown = dialog->currentFont();
    // Includes the dialog, whose deletion waits for the event loop, so it still counts among the
    // three windows or more below.
    const Windows windows = top_levels();
    if (how == QLatin1String("accept"))
        dialog->accept();
    else if (how == QLatin1String("reject"))
        dialog->reject();
    else
        dialog->close();

    const QFont expected = accepted ? shown : m_userFont;
    QCOMPARE(m_w->font.toString(), expected.toString());
    // Cancelling does not bring back the empty sheets from before: each window then has a sheet
    // that spells out the old font, even when nothing was previewed.
    const QString css = vantrel::font_to_css(expected);
    const QStringList sheets = sheets_of(windows);
    QVERIFY(sheets.size() >= 3);
    QCOMPARE(sheets, repeated(css, sheets.size()));
    QCOMPARE(QApplication::font().toString(), m_userFont.toString());

    // Runs the event loop until the deferred deletion has happened, and fails after a time limit.
    QTRY_VERIFY(dialog.isNull());
    QVERIFY(!m_w->fdialog);
}

void TestAppearance::fontDialog_secondRequestRaisesOpenOne()
{
    m_w->change_app_font();
    const QPointer<QFontDialog> first = m_w->fdialog;
    m_w->font_act->trigger();
    m_w->change_app_font();
    QCOMPARE(m_w->fdialog.data(), first.data());
    // Would catch a second dialog that fdialog does not point to.
    QCOMPARE(m_w->findChildren<QFontDialog *>().size(), 1);
    QVERIFY(first->isVisible());

    // Its result is still read, and a later request opens a new dialog.
    QFont chosen = m_userFont;
    chosen.setPointSize(24);
    first->setCurrentFont(chosen);
    first->accept();
    QCOMPARE(m_w->font.pointSize(), 24);
    QTRY_VERIFY(first.isNull());
    m_w->change_app_font();
    QVERIFY(m_w->fdialog);
    QVERIFY(m_w->fdialog->isVisible());
    // The new dialog starts from the accepted 24 points, although the settings still hold 14.
    QCOMPARE(m_w->fdialog->currentFont().pointSize(), 24);
}

void TestAppearance::acceptedFont_reachesStoreAtNextWrite()
{
    m_w->change_app_font();
    QFont chosen = m_userFont;
    chosen.setPointSize(24);
    chosen.setItalic(false);
    m_w->fdialog->setCurrentFont(chosen);
    // Read from the dialog before it closes, because its text may differ from that of `chosen`.
    const QString chosenText = m_w->fdialog->currentFont().toString();
    m_w->fdialog->accept();
    const QString fontKey = QStringLiteral("General/fontString");
    // Accepting leaves the store as it was; write_settings() is the step that changes it.
    QCOMPARE(QSettings().value(fontKey).toString(), m_userFont.toString());
    QCOMPARE(QApplication::font().toString(), m_userFont.toString());
    m_w->write_settings();
    QCOMPARE(QSettings().value(fontKey).toString(), chosenText);
    QCOMPARE(QApplication::font().toString(), m_userFont.toString());
}

void TestAppearance::familyWithQuoteOrBackslash_sheetAcceptedAndFamilyShown_data()
{
    QTest::addColumn<QString>("family");
    QTest::newRow("a quote") << QStringLiteral("O'Neil Sans");
    QTest::newRow("a backslash") << QStringLiteral(R"(Back\slash)");
    // In CSS a backslash before hex digits is a character code: unescaped, \F would be read as
    // character 0x0F followed by "onts", and \B as 0x0B followed by "old".
    QTest::newRow("backslashes before hex digits") << QStringLiteral(R"(C:\Fonts\Bold)");
    // Unescaped, the last backslash would take away the meaning of the closing quote, and the
    // string would run on into the rest of the sheet.
    QTest::newRow("a backslash before a quote, a trailing backslash") << QStringLiteral(R"(It\'s\)");
}

void TestAppearance::familyWithQuoteOrBackslash_sheetAcceptedAndFamilyShown()
{
    QFETCH(QString, family);
    // Qt warns and ignores a sheet that it cannot parse.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("Could not parse")));
    // QFont::family() gives the family that was asked for, so these names work without being
    // installed.
    m_w->preview_font(QFont(family, 13));
    QVERIFY(m_w->styleSheet().contains(QLatin1String("font-size: 13pt")));
    const QList<QWidget *> widgets{m_w.get(), m_w->lineEdit, m_w->listWidget, m_w->help_dialog};
    for (const QWidget *widget : widgets) {
        QCOMPARE(widget->font().family(), family);
        QCOMPARE(widget->font().pointSize(), 13);
    }
}

QTEST_MAIN(TestAppearance)
#include "tst_appearance.moc"
