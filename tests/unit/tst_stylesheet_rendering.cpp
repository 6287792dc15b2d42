// What the light and dark style sheets paint on the form's widgets, and that Qt takes them
// without a warning. Each test runs once per sheet.

#include "stylesheetreader.h"
#include "ui/ui_mainwindow.h"

#include <QApplication>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionSlider>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimeEdit>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

using vantrel::Ui_MainWindow;

namespace {

// ---------------------------------------------------------------------------------------------
// Qt's messages while a sheet is in force.

QStringList g_warnings;
// The handler in force before initTestCase() put collect_warnings in its place. It is null until
// then, and cleanupTestCase() installs it again.
QtMessageHandler g_previousHandler = nullptr;

// A Qt message handler takes no user pointer, so what it gathers goes into the globals above.
// Debug and info messages are left out of the list but still passed on; critical and fatal ones
// are recorded like warnings.
void collect_warnings(QtMsgType type, const QMessageLogContext &context, const QString &msg)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        g_warnings << msg;
    // Passing the message on keeps it in the normal test output; without this the messages would
    // vanish into g_warnings.
    if (g_previousHandler)
        g_previousHandler(type, context, msg);
}

// Narrows the recorded messages to those about style sheets, so that an unrelated warning, say
// from the platform plugin, cannot fail a sheet. A message that matches several of the phrases is
// still returned once, and the order of arrival is kept.
QStringList style_sheet_warnings()
{
    QStringList found;
    for (const QString &w : std::as_const(g_warnings)) {
        if (w.contains(QLatin1String("stylesheet"), Qt::CaseInsensitive)
            || w.contains(QLatin1String("style sheet"), Qt::CaseInsensitive)
            || w.contains(QLatin1String("Could not parse"), Qt::CaseInsensitive)
            || w.contains(QLatin1String("Unknown property"), Qt::CaseInsensitive)
            || w.contains(QLatin1String("QCss"), Qt::CaseInsensitive))
            found << w;
    }
    return found;
}

// ---------------------------------------------------------------------------------------------
// Pixels.

QImage grab_image(QWidget *w)
{
    // grab() renders the widget with its children into a pixmap whose size is in device pixels, so
    // on a scaled display it is larger than the widget.
    QImage image = w->grab().toImage();
    // Pixel positions below are in device-independent pixels.
    const qreal dpr = image.devicePixelRatio();
    // An image 150 pixels wide at a ratio of 1.5 becomes 100 wide, the widget's own width.
    // scaled() uses the fast transformation by default, which picks existing pixels and does not
    // blend them, so exact colour comparisons still hold.
    if (dpr != 1.0)
        image = image.scaled(qRound(image.width() / dpr), qRound(image.height() / dpr));
    // RGB32 has no alpha channel, so the pixels compare as plain opaque colours.
    return image.convertToFormat(QImage::Format_RGB32);
}

// Gives "#rrggbb" in lower case. The strings in the Colors tables must be written the same way,
// because the tests compare text.
QString rgb(QRgb c)
{
    return QColor(c).name();
}

// A point outside the image yields text such as "outside 300,5". That equals no colour name, so
// the comparison fails and its message shows the bad position.
QString pixel_at(const QImage &image, QPoint p)
{
    if (!image.rect().contains(p))
        return QStringLiteral("outside %1,%2").arg(p.x()).arg(p.y());
    return rgb(image.pixel(p));
}

// True when some pixel within `rect` is within `tolerance` of `color` on every channel.
bool contains_color(const QImage &image, const QRect &rect, const QColor &color, int tolerance)
{
    // Clipping keeps pixel() within the image. If the two rectangles do not meet, r is empty, the
    // loops do not run and the result is false.
    const QRect r = rect & image.rect();
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            // Antialiased text blends with its background, so the exact text colour may not occur.
            // With white and a tolerance of 24, a pixel matches when its three channels are 231 or
            // more.
            if (qAbs(qRed(p) - color.red()) <= tolerance && qAbs(qGreen(p) - color.green()) <= tolerance
                && qAbs(qBlue(p) - color.blue()) <= tolerance)
                return true;
        }
    }
    return false;
}

// initStyleOption() is protected in QScrollBar; deriving from it is what lets a test ask where the
// parts of the bar lie.
class ScrollBar : public QScrollBar
{
public:
    using QScrollBar::QScrollBar;

    // Asks the style in force for the part's rectangle, so the sheet's margins and sizes are
    // already in it. The result is in the bar's own coordinates, which are also those of its
    // grabbed image.
    QRect subControl(QStyle::SubControl sc) const
    {
        QStyleOptionSlider opt;
        // Copies range, value, page step and orientation into the option. Without it the style
        // would compute the rectangles for a default slider and not for this bar.
        initStyleOption(&opt);
        return style()->subControlRect(QStyle::CC_ScrollBar, &opt, sc, this);
    }
};

// The colours a sheet is expected to paint, as literals that live for the whole run. Both tables
// below fill it by position, so a field added or moved here needs the same change in both, or the
// strings land in the wrong fields without a compile error.
struct Colors
{
    const char *window, *list, *selection, *lineEdit, *button, *statusBar;
    // menuText is the text colour looked for inside the selected item. In the light table it is
    // therefore white on blue, not the colour of the unselected items.
    const char *menu, *menuSelected, *menuText;
    const char *tipBackground, *tipBorder, *tipText;
    const char *bar, *barBorder, *handleBorder;
};

// Window, list, button and status bar all differ here, so a widget that takes its background from
// the wrong rule shows up in the light row.
const Colors LIGHT_COLORS{
    "#d5d2c9", "#f5f2e9", "#0078d7", "#ffffff", "#efefef", "#e5e5e5", // window to status bar
    "#ffffff", "#0078d7", "#ffffff",                                  // menu
    "#ffffdd", "#c0c0c0", "#000000",                                  // tool tip
    "#f0f0f0", "#c0c0c0", "#808080",                                  // scroll bar
};
// Window, button and menu share #353535, and the tool tip has the colour of the selection.
const Colors DARK_COLORS{
    "#353535", "#3a3a3a", "#2a82da", "#2a2a2a", "#353535", "#303030", // window to status bar
    "#353535", "#2a82da", "#ffffff",                                  // menu
    "#2a82da", "#ffffff", "#ffffff",                                  // tool tip
    "#2a2a2a", "#555555", "#ffffff",                                  // scroll bar
};

// Returns a reference to a constant, so a test may hold both tables at once, as
// switchingReplacesTheSheet() does.
const Colors &colors(bool dark)
{
    return dark ? DARK_COLORS : LIGHT_COLORS;
}

// QCOMPARE wants the same type on both sides, and pixel_at() returns a QString.
QString hex(const char *c)
{
    return QString::fromLatin1(c);
}

// The form on a bare main window, with results in the list, shown.
struct FormWindow
{
    // setupUi() builds the form's widgets inside this window, which deletes its children when it
    // goes. The pointers in ui are good for as long as the FormWindow lives.
    QMainWindow window;
    Ui_MainWindow ui{};

    FormWindow()
    {
        ui.setupUi(&window);
        // Three short items leave room below them for sampling the list's background, and row 1
        // can be selected with an unselected row on either side.
        ui.listWidget->addItems({QStringLiteral("opts"), QStringLiteral("post"), QStringLiteral("pots")});
        window.move(40, 40);
        window.show();
    }
};

} // namespace

// Qt Test calls the test slots once for each global row. The slots share two pieces of state, the
// application's style sheet and g_warnings: init() empties the list before a test and cleanup()
// takes the sheet away after it, so the tests do not depend on their order.
class TestStyleSheetRendering : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data();
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void brokenSheetIsDetected();
    void sheetParsesWithoutWarning();
    void mainWindowAndList();
    void selectedMenuItem();
    void toolTip();
    void scrollBars();
    void switchingReplacesTheSheet();
};

// Rows added in this slot are global. They must supply the bool column "dark" that the tests read
// with QFETCH_GLOBAL.
void TestStyleSheetRendering::initTestCase_data()
{
    add_sheet_rows();
}

void TestStyleSheetRendering::initTestCase()
{
    // The application sets the Fusion style; so do the tests.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // Installed once for the whole run. The returned handler has to be kept, both for forwarding
    // and for cleanupTestCase().
    g_previousHandler = qInstallMessageHandler(collect_warnings);
}

// Without this, the warning that brokenSheetIsDetected() provokes on purpose would still be in the
// list when the next tests expect it to be empty.
void TestStyleSheetRendering::init()
{
    g_warnings.clear();
}

// Runs even when a failed check has left the test early, so a sheet or an open tool tip does not
// leak into the next test.
void TestStyleSheetRendering::cleanup()
{
    qApp->setStyleSheet(QString());
    QToolTip::hideText();
}

void TestStyleSheetRendering::cleanupTestCase()
{
    qInstallMessageHandler(g_previousHandler);
}

// Guards the tests that expect no warnings. If Qt worded its messages so that no phrase in
// style_sheet_warnings() matched, those tests would pass whatever the sheet contained; this one
// would fail.
void TestStyleSheetRendering::brokenSheetIsDetected()
{
    // The warning filter catches what Qt says about a sheet it cannot parse: this one with an
    // unterminated rule behind it.
    QFETCH_GLOBAL(bool, dark);
    qApp->setStyleSheet(style_sheet(dark) + QStringLiteral("QMenu { color"));
    // Qt parses an application sheet when it styles a widget, so a widget has to be shown and
    // painted before the message can arrive.
    QWidget w;
    w.show();
    w.grab();
    // On failure the filtered list is empty, so the message prints everything that was recorded,
    // which shows how Qt phrased it.
    QVERIFY2(!style_sheet_warnings().isEmpty(), qPrintable(g_warnings.join(QLatin1Char('\n'))));
}

// Builds, shows and paints the widgets before it looks at the warnings, since complaints about a
// rule can come up as late as when a matching widget is styled or drawn.
void TestStyleSheetRendering::sheetParsesWithoutWarning()
{
    QFETCH_GLOBAL(bool, dark);
    qApp->setStyleSheet(style_sheet(dark));
    QCOMPARE(qApp->styleSheet(), style_sheet(dark));

    // The form, and one widget of each class that a rule names.
    FormWindow form;
    QVERIFY(QTest::qWaitForWindowExposed(&form.window));
    // With a current row, the list is painted with a selected item as well as plain ones.
    form.ui.listWidget->setCurrentRow(1);

    // The layout hands the widgets added below to this one as children, so they are deleted with
    // it at the end of the test although they are created without a parent.
    QWidget all;
    auto *layout = new QVBoxLayout(&all);
    layout->addWidget(new QLineEdit(QStringLiteral("abc")));
    layout->addWidget(new QPlainTextEdit(QStringLiteral("plain")));
    layout->addWidget(new QTextEdit(QStringLiteral("<b>rich</b>")));
    layout->addWidget(new QSpinBox);
    layout->addWidget(new QDoubleSpinBox);
    layout->addWidget(new QDateEdit);
    layout->addWidget(new QTimeEdit);
    layout->addWidget(new QDateTimeEdit);
    auto *tool = new QToolButton;
    tool->setText(QStringLiteral("tool"));
    layout->addWidget(tool);
    auto *radio1 = new QRadioButton(QStringLiteral("one"));
    auto *radio2 = new QRadioButton(QStringLiteral("two"));
    // One button checked and one not, so that both states of the indicator are drawn.
    radio1->setChecked(true);
    layout->addWidget(radio1);
    layout->addWidget(radio2);
    auto *toolBar = new QToolBar;
    toolBar->addAction(QStringLiteral("act"));
    layout->addWidget(toolBar);
    // Two pages give one selected and one unselected tab.
    auto *tabs = new QTabWidget;
    tabs->addTab(new QLabel(QStringLiteral("a")), QStringLiteral("A"));
    tabs->addTab(new QLabel(QStringLiteral("b")), QStringLiteral("B"));
    layout->addWidget(tabs);
    // Both orientations are needed because the sheets have separate rules for them.
    auto *hbar = new QScrollBar(Qt::Horizontal);
    hbar->setRange(0, 100);
    layout->addWidget(hbar);
    auto *vbar = new QScrollBar(Qt::Vertical);
    vbar->setRange(0, 100);
    layout->addWidget(vbar);
    all.move(400, 40);
    all.show();
    QVERIFY(QTest::qWaitForWindowExposed(&all));
    all.grab();
    form.window.grab();

    QMenu menu;
    QAction *copy = menu.addAction(QStringLiteral("Copy"));
    // popup() returns at once, whereas exec() would block the test until the menu closed.
    menu.popup(QPoint(60, 60));
    QVERIFY(QTest::qWaitForWindowExposed(&menu));
    menu.setActiveAction(copy);
    menu.grab();
    menu.close();

    QToolTip::showText(QPoint(80, 80), QStringLiteral("tip"), form.ui.listWidget);
    // Lets pending paint events of the tool tip run, so that their warnings are in the list before
    // it is read.
    QApplication::processEvents();

    const QStringList warnings = style_sheet_warnings();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

// Grabs widgets and compares single pixels with the expected colours. Positions have to be in the
// coordinates of the grabbed widget, hence the mapTo() calls.
void TestStyleSheetRendering::mainWindowAndList()
{
    QFETCH_GLOBAL(bool, dark);
    const Colors &c = colors(dark);
    qApp->setStyleSheet(style_sheet(dark));
    FormWindow form;
    QVERIFY(QTest::qWaitForWindowExposed(&form.window));
    const Ui_MainWindow &ui = form.ui;

    // The main window: a spot of the central widget beside the fixed-size Help button.
    const QImage window = grab_image(&form.window);
    const QRect button = ui.helpButton->geometry();
    // In the central widget's coordinates: 4 pixels short of its right edge, level with the middle
    // of the button. With a width of 300 that is x = 296.
    const QPoint free(ui.centralwidget->width() - 4, button.center().y());
    // If a change to the form moved a child over the spot, this fails first and says so, instead
    // of a puzzling colour mismatch below. The casts give the braced list a single element type.
    for (QWidget *child : {static_cast<QWidget *>(ui.comboBox), static_cast<QWidget *>(ui.listWidget),
                           static_cast<QWidget *>(ui.helpButton)})
        QVERIFY(!child->geometry().contains(free));
    QCOMPARE(pixel_at(window, ui.centralwidget->mapTo(&form.window, free)), hex(c.window));
    QCOMPARE(pixel_at(window, ui.centralwidget->mapTo(&form.window, QPoint(2, 2))), hex(c.window));
    // Qt also writes the sheet's background into the widget's palette; switchingReplacesTheSheet()
    // relies on this.
    QCOMPARE(form.window.palette().color(QPalette::Window).name(), hex(c.window));

    // The result list, below its items, and a selected item.
    ui.listWidget->setCurrentRow(1);
    QApplication::processEvents();
    const QImage list = grab_image(ui.listWidget);
    QWidget *viewport = ui.listWidget->viewport();
    // Item positions are relative to the viewport, but the image covers the whole list with its
    // frame, so the point is mapped from one to the other.
    const QPoint below = viewport->mapTo(ui.listWidget, QPoint(viewport->width() / 2, viewport->height() - 4));
    // itemAt() takes viewport coordinates and returns null where there is no item, which proves
    // that the sample really shows the empty part of the list.
    QVERIFY(!ui.listWidget->itemAt(viewport->mapFrom(ui.listWidget, below)));
    QCOMPARE(pixel_at(list, below), hex(c.list));
    const QRect item = ui.listWidget->visualItemRect(ui.listWidget->item(1));
    // Six pixels from the right edge lies well past the short text "post", so the sample hits the
    // selection's fill and not a letter.
    const QPoint inItem = viewport->mapTo(ui.listWidget, QPoint(viewport->width() - 6, item.center().y()));
    QCOMPARE(pixel_at(list, inItem), hex(c.selection));

    // The letters field, the Help button and the status bar.
    const QImage combo = grab_image(ui.comboBox);
    QCOMPARE(pixel_at(combo, QPoint(ui.comboBox->width() / 2, ui.comboBox->height() / 2)), hex(c.lineEdit));
    const QImage help = grab_image(ui.helpButton);
    // Three pixels in from the left is past the button's edge and short of its caption.
    QCOMPARE(pixel_at(help, QPoint(3, ui.helpButton->height() / 2)), hex(c.button));
    const QImage status = grab_image(ui.statusbar);
    QCOMPARE(pixel_at(status, QPoint(ui.statusbar->width() / 2, ui.statusbar->height() / 2)), hex(c.statusBar));
}

// Compares a selected item with a plain one in the same image, so that a background meant for the
// selection but painted on the whole menu is noticed.
void TestStyleSheetRendering::selectedMenuItem()
{
    QFETCH_GLOBAL(bool, dark);
    const Colors &c = colors(dark);
    qApp->setStyleSheet(style_sheet(dark));

    QMenu menu;
    QAction *copy = menu.addAction(QStringLiteral("Copy"));
    QAction *paste = menu.addAction(QStringLiteral("Paste"));
    // The longest entry sets the menu's width. The right ends of "Copy" and "Paste", where the
    // samples are taken, therefore hold no text.
    menu.addAction(QStringLiteral("Select All Letters"));
    menu.popup(QPoint(300, 300));
    QVERIFY(QTest::qWaitForWindowExposed(&menu));
    menu.setActiveAction(paste);
    // Confirms the selection before pixels are read, so a failure to select is not mistaken for a
    // wrong colour.
    QCOMPARE(menu.activeAction(), paste);

    const QImage image = grab_image(&menu);
    // actionGeometry() is relative to the menu, as the image is, so no mapping is needed.
    const QRect selected = menu.actionGeometry(paste);
    const QRect plain = menu.actionGeometry(copy);
    QVERIFY(selected.isValid() && plain.isValid());
    QCOMPARE(pixel_at(image, QPoint(selected.right() - 3, selected.center().y())), hex(c.menuSelected));
    QCOMPARE(pixel_at(image, QPoint(plain.right() - 3, plain.center().y())), hex(c.menu));
    // The item's text in the menu's (dark) or the selected item's (light) text colour.
    QVERIFY(contains_color(image, selected, QColor(hex(c.menuText)), 24));
    menu.close();
}

void TestStyleSheetRendering::toolTip()
{
    QFETCH_GLOBAL(bool, dark);
    const Colors &c = colors(dark);
    qApp->setStyleSheet(style_sheet(dark));
    FormWindow form;
    QVERIFY(QTest::qWaitForWindowExposed(&form.window));

    // The text is the list's own tool tip. If it were empty, showText() would show nothing and the
    // wait below would time out.
    QToolTip::showText(form.ui.listWidget->mapToGlobal(QPoint(20, 20)), form.ui.listWidget->toolTip(),
                       form.ui.listWidget);
    // Qt offers no access to its tip widget, a private class named QTipLabel, so it is looked up
    // by class name among the top-level windows.
    QWidget *tip = nullptr;
    // The search is repeated until it succeeds or the time limit runs out, because the tip need
    // not be visible right after showText().
    QTRY_VERIFY([&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->inherits("QTipLabel") && w->isVisible())
                tip = w;
        return tip != nullptr;
    }());
    const QImage image = grab_image(tip);
    const int w = image.width();
    const int h = image.height();
    // Makes sure the inner rectangle searched for text is not empty: at 11 by 11 it is still 7 by
    // 7.
    QVERIFY(w > 10 && h > 10);
    // Border.
    QCOMPARE(pixel_at(image, QPoint(0, h / 2)), hex(c.tipBorder));
    // Pixels count from 0, so a tip 60 wide has its last column at 59. The sides are sampled at
    // their middle, away from the corners.
    QCOMPARE(pixel_at(image, QPoint(w - 1, h / 2)), hex(c.tipBorder));
    QCOMPARE(pixel_at(image, QPoint(w / 2, 0)), hex(c.tipBorder));
    QCOMPARE(pixel_at(image, QPoint(w / 2, h - 1)), hex(c.tipBorder));
    // Background, just inside the border.
    QCOMPARE(pixel_at(image, QPoint(1, 1)), hex(c.tipBackground));
    // Together with the border samples this fixes the border at one pixel: a wider one would cover
    // (1, 1) and (w - 2, h - 2).
    QCOMPARE(pixel_at(image, QPoint(w - 2, h - 2)), hex(c.tipBackground));
    // Text.
    QVERIFY(contains_color(image, QRect(2, 2, w - 4, h - 4), QColor(hex(c.tipText)), 24));
    QToolTip::hideText();
}

// Lays out a bar of each orientation under the sheet, asks the style where its parts are and
// samples them.
void TestStyleSheetRendering::scrollBars()
{
    QFETCH_GLOBAL(bool, dark);
    const Colors &c = colors(dark);
    qApp->setStyleSheet(style_sheet(dark));

    for (const Qt::Orientation o : {Qt::Vertical, Qt::Horizontal}) {
        const bool vertical = o == Qt::Vertical;
        ScrollBar bar(o);
        // Value 50 puts the handle in the middle, so there is a page on both sides of it. The page
        // step of 20 is a sixth of the total length of 100 + 20, which leaves the pages ample
        // room.
        bar.setRange(0, 100);
        bar.setPageStep(20);
        bar.setValue(50);
        bar.setFixedSize(vertical ? QSize(18, 240) : QSize(240, 18));
        bar.move(500, 100);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        const QImage image = grab_image(&bar);
        // Names the orientation in the failure messages of the size checks, as both pass through
        // the same lines.
        const QByteArray which = vertical ? "vertical" : "horizontal";

        // The sub-page lies before the handle, above or left of it, and the add-page after it.
        const QRect sub = bar.subControl(QStyle::SC_ScrollBarSubPage);
        const QRect add = bar.subControl(QStyle::SC_ScrollBarAddPage);
        const QRect handle = bar.subControl(QStyle::SC_ScrollBarSlider);
        // A part of more than 4 pixels each way has its centre clear of a one-pixel border. An
        // empty rectangle would have a centre that says nothing about the part.
        QVERIFY2(sub.height() > 4 && sub.width() > 4, which.constData());
        QVERIFY2(add.height() > 4 && add.width() > 4, which.constData());
        QVERIFY2(handle.height() > 4 && handle.width() > 4, which.constData());

        // Both pages, the one that rule 23 names and the one it leaves to the bar, and the
        // handle's inside all show the bar's own background.
        QCOMPARE(pixel_at(image, sub.center()), hex(c.bar));
        QCOMPARE(pixel_at(image, add.center()), hex(c.bar));
        QCOMPARE(pixel_at(image, handle.center()), hex(c.bar));
        // The handle stands out by its border only.
        const QPoint handleEdge = vertical ? QPoint(handle.center().x(), handle.top())
                                           : QPoint(handle.left(), handle.center().y());
        // The leading edge is sampled at its middle: the top row of a vertical handle, the left
        // column of a horizontal one.
        QCOMPARE(pixel_at(image, handleEdge), hex(c.handleBorder));
        // The bar's border, inside its 10 px margins at the ends.
        const QPoint barEdge = vertical ? QPoint(0, sub.center().y()) : QPoint(sub.center().x(), 0);
        QCOMPARE(pixel_at(image, barEdge), hex(c.barBorder));
        // The next bar is shown at the same position on the screen.
        bar.hide();
    }
}

void TestStyleSheetRendering::switchingReplacesTheSheet()
{
    // Setting one sheet replaces the other entirely: from the other sheet to this one and back.
    QFETCH_GLOBAL(bool, dark);
    // The other sheet is set first and last, this one in between. Over the two rows, both
    // directions of the switch are covered.
    const Colors &other = colors(!dark);
    const Colors &c = colors(dark);
    qApp->setStyleSheet(style_sheet(!dark));
    // Created while the other sheet is in force, so the switch has to restyle widgets that already
    // carry its colours.
    FormWindow form;
    QVERIFY(QTest::qWaitForWindowExposed(&form.window));
    QCOMPARE(form.window.palette().color(QPalette::Window).name(), hex(other.window));
    qApp->setStyleSheet(style_sheet(dark));
    QApplication::processEvents();
    QCOMPARE(form.window.palette().color(QPalette::Window).name(), hex(c.window));
    const QImage list = grab_image(form.ui.listWidget);
    // Nothing is selected here, and 5 pixels above the lower edge is below the three items, so
    // this is the list's bare background.
    QCOMPARE(pixel_at(list, QPoint(list.width() / 2, list.height() - 5)), hex(c.list));
    qApp->setStyleSheet(style_sheet(!dark));
    QApplication::processEvents();
    const QImage list2 = grab_image(form.ui.listWidget);
    QCOMPARE(pixel_at(list2, QPoint(list2.width() / 2, list2.height() - 5)), hex(other.list));
    // Covers all three calls to setStyleSheet(), since init() last emptied the list before the
    // test began.
    const QStringList warnings = style_sheet_warnings();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

// Supplies main() with a QApplication, which widgets need. The class with Q_OBJECT is defined in a
// .cpp, so its generated moc code has to be included after it.
QTEST_MAIN(TestStyleSheetRendering)
#include "tst_stylesheet_rendering.moc"
