// The light and dark style sheets: their text form, that Qt takes them without a
// warning, and what they paint on the form's widgets.

#include "ui/lightDarkStyles.h"
#include "ui/ui_mainwindow.h"

#include <QApplication>
#include <QCheckBox>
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
#include <QRegularExpression>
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

#include <memory>

using vantrel::Ui_MainWindow;

using vantrel::DARK_STYLESHEET;
using vantrel::LIGHT_STYLESHEET;

namespace {

// ---------------------------------------------------------------------------------------------
// The text form, read back strictly: every line is empty, a comment, part of a selector list,
// a declaration indented by four blanks (with an optional comment behind it) or a lone "}".

struct Declaration
{
    QString property;
    QString value;
    QString comment; // behind the ";" on the same line, without "/* */"
};

struct Rule
{
    QString groupComment; // the comment line directly above the rule, or empty
    int selectorLines = 0;
    QStringList selectors;
    QList<Declaration> declarations;
};

QList<Rule> parseSheet(const QString &text, QString *error)
{
    QList<Rule> rules;
    const QStringList lines = text.split(QLatin1Char('\n'));
    static const QRegularExpression commentLine(QStringLiteral("^/\\* (\\S.*\\S) \\*/$"));
    static const QRegularExpression declarationLine(
        QStringLiteral("^    ([a-z-]+): ([^;:{}]*[^;:{} ]);(?: /\\* (\\S.*\\S) \\*/)?$"));
    static const QRegularExpression selector(QStringLiteral("^[A-Za-z][A-Za-z:-]*$"));

    QString pendingComment;
    for (int i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        const auto fail = [&](const char *what) {
            *error = QStringLiteral("line %1: %2: \"%3\"").arg(i + 1).arg(QLatin1String(what), line);
            return QList<Rule>();
        };
        if (line.isEmpty()) {
            if (!pendingComment.isEmpty())
                return fail("empty line after a group comment");
            continue;
        }
        const QRegularExpressionMatch comment = commentLine.match(line);
        if (comment.hasMatch()) {
            if (!pendingComment.isEmpty())
                return fail("two comments in a row");
            pendingComment = comment.captured(1);
            continue;
        }
        // A rule: its selector lines, its declarations, its "}".
        Rule rule;
        rule.groupComment = pendingComment;
        pendingComment.clear();
        QString selectorText;
        for (;; ++i) {
            if (i >= lines.size())
                return fail("unterminated selector list");
            const QString &s = lines.at(i);
            ++rule.selectorLines;
            if (s.endsWith(QLatin1String(" {"))) {
                selectorText += s.chopped(2);
                break;
            }
            if (!s.endsWith(QLatin1Char(',')) || s.endsWith(QLatin1String(" ,")))
                return fail("a selector line that does not end with a comma or \" {\"");
            selectorText += s + QLatin1Char(' ');
        }
        rule.selectors = selectorText.split(QStringLiteral(", "));
        for (const QString &s : std::as_const(rule.selectors))
            if (!selector.match(s).hasMatch())
                return fail("malformed selector");
        for (++i;; ++i) {
            if (i >= lines.size())
                return fail("unterminated rule");
            const QString &d = lines.at(i);
            if (d == QLatin1String("}"))
                break;
            const QRegularExpressionMatch m = declarationLine.match(d);
            if (!m.hasMatch()) {
                *error = QStringLiteral("line %1: malformed declaration: \"%2\"").arg(i + 1).arg(d);
                return {};
            }
            rule.declarations.append({m.captured(1), m.captured(2), m.captured(3)});
        }
        if (rule.declarations.isEmpty())
            return fail("rule without declarations");
        rules.append(rule);
    }
    if (!pendingComment.isEmpty())
        *error = QStringLiteral("comment at the end");
    return rules;
}

const QString &sheet(bool dark)
{
    return dark ? DARK_STYLESHEET : LIGHT_STYLESHEET;
}

// Rules numbered in the dark sheet's order; the light sheet lacks 7 and 8.
const QList<QStringList> &darkSelectors()
{
    static const QList<QStringList> s{
        {QStringLiteral("QWidget")},
        {QStringLiteral("QLineEdit"), QStringLiteral("QPlainTextEdit"), QStringLiteral("QTextEdit"),
         QStringLiteral("QSpinBox"), QStringLiteral("QDoubleSpinBox"), QStringLiteral("QComboBox"),
         QStringLiteral("QDateEdit"), QStringLiteral("QTimeEdit"), QStringLiteral("QDateTimeEdit"),
         QStringLiteral("QSpinBox::up-button"), QStringLiteral("QSpinBox::down-button")},
        {QStringLiteral("QListWidget")},
        {QStringLiteral("QPushButton"), QStringLiteral("QToolButton")},
        {QStringLiteral("QPushButton:hover"), QStringLiteral("QToolButton:hover")},
        {QStringLiteral("QPushButton:pressed"), QStringLiteral("QToolButton:pressed")},
        {QStringLiteral("QRadioButton::indicator")},
        {QStringLiteral("QRadioButton::indicator:checked")},
        {QStringLiteral("QMenu")},
        {QStringLiteral("QMenu::item:selected")},
        {QStringLiteral("QToolBar"), QStringLiteral("QStatusBar")},
        {QStringLiteral("QTabWidget::pane")},
        {QStringLiteral("QTabBar::tab")},
        {QStringLiteral("QTabBar::tab:selected")},
        {QStringLiteral("QScrollBar:vertical")},
        {QStringLiteral("QScrollBar:horizontal")},
        {QStringLiteral("QScrollBar::sub-line:vertical")},
        {QStringLiteral("QScrollBar::add-line:vertical")},
        {QStringLiteral("QScrollBar::sub-line:horizontal")},
        {QStringLiteral("QScrollBar::add-line:horizontal")},
        {QStringLiteral("QScrollBar::handle:horizontal")},
        {QStringLiteral("QScrollBar::handle:vertical")},
        {QStringLiteral("QScrollBar::add-page:vertical"), QStringLiteral("QScrollBar::sub-page:horizontal")},
        {QStringLiteral("QToolTip")},
    };
    return s;
}

// The dark sheet's rule number (1-based) of the light sheet's rule at `index` (0-based).
int darkNumber(int lightIndex)
{
    return lightIndex < 6 ? lightIndex + 1 : lightIndex + 3;
}

const Rule *findRule(const QList<Rule> &rules, const QString &firstSelector)
{
    for (const Rule &r : rules)
        if (r.selectors.value(0) == firstSelector)
            return &r;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Qt's messages while a sheet is in force.

QStringList g_warnings;
QtMessageHandler g_previousHandler = nullptr;

void collectWarnings(QtMsgType type, const QMessageLogContext &context, const QString &msg)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        g_warnings << msg;
    if (g_previousHandler)
        g_previousHandler(type, context, msg);
}

QStringList styleSheetWarnings()
{
    QStringList found;
    for (const QString &w : std::as_const(g_warnings)) {
        if (w.contains(QLatin1String("stylesheet"), Qt::CaseInsensitive) ||
            w.contains(QLatin1String("style sheet"), Qt::CaseInsensitive) ||
            w.contains(QLatin1String("Could not parse"), Qt::CaseInsensitive) ||
            w.contains(QLatin1String("Unknown property"), Qt::CaseInsensitive) ||
            w.contains(QLatin1String("QCss"), Qt::CaseInsensitive))
            found << w;
    }
    return found;
}

// ---------------------------------------------------------------------------------------------
// Pixels.

QImage grabImage(QWidget *w)
{
    QImage image = w->grab().toImage();
    // Pixel positions below are in device-independent pixels.
    const qreal dpr = image.devicePixelRatio();
    if (dpr != 1.0)
        image = image.scaled(qRound(image.width() / dpr), qRound(image.height() / dpr));
    return image.convertToFormat(QImage::Format_RGB32);
}

QString rgb(QRgb c)
{
    return QColor(c).name();
}

QString pixelAt(const QImage &image, QPoint p)
{
    if (!image.rect().contains(p))
        return QStringLiteral("outside %1,%2").arg(p.x()).arg(p.y());
    return rgb(image.pixel(p));
}

// True when some pixel within `rect` is within `tolerance` of `color` on every channel.
bool containsColor(const QImage &image, const QRect &rect, const QColor &color, int tolerance)
{
    const QRect r = rect & image.rect();
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qAbs(qRed(p) - color.red()) <= tolerance && qAbs(qGreen(p) - color.green()) <= tolerance &&
                qAbs(qBlue(p) - color.blue()) <= tolerance)
                return true;
        }
    }
    return false;
}

class ScrollBar : public QScrollBar
{
public:
    using QScrollBar::QScrollBar;

    QRect subControl(QStyle::SubControl sc) const
    {
        QStyleOptionSlider opt;
        initStyleOption(&opt);
        return style()->subControlRect(QStyle::CC_ScrollBar, &opt, sc, this);
    }
};

struct Colors
{
    const char *window, *list, *selection, *lineEdit, *button, *statusBar;
    const char *menu, *menuSelected, *menuText;
    const char *tipBackground, *tipBorder, *tipText;
    const char *bar, *barBorder, *handleBorder;
};

const Colors kLight{"#d5d2c9", "#f5f2e9", "#0078d7", "#ffffff", "#efefef", "#e5e5e5",
                    "#ffffff", "#0078d7", "#ffffff",
                    "#ffffdd", "#c0c0c0", "#000000",
                    "#f0f0f0", "#c0c0c0", "#808080"};
const Colors kDark{"#353535", "#3a3a3a", "#2a82da", "#2a2a2a", "#353535", "#303030",
                   "#353535", "#2a82da", "#ffffff",
                   "#2a82da", "#ffffff", "#ffffff",
                   "#2a2a2a", "#555555", "#ffffff"};

const Colors &colors(bool dark)
{
    return dark ? kDark : kLight;
}

QString hex(const char *c)
{
    return QString::fromLatin1(c);
}

// The form on a bare main window, with results in the list, shown.
struct FormWindow
{
    QMainWindow window;
    Ui_MainWindow ui{};

    FormWindow()
    {
        ui.setupUi(&window);
        ui.listWidget->addItems({QStringLiteral("opts"), QStringLiteral("post"), QStringLiteral("pots")});
        window.move(40, 40);
        window.show();
    }
};

} // namespace

class TestStyleSheets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    // The text.
    void ruleCounts_data();
    void ruleCounts();
    void textForm_data();
    void textForm();
    void selectors_data();
    void selectors();
    void groupComments();
    void darkOnlyRules();
    void sameAndDifferingValues();
    void noFontAndNoObjectNames();
    void lightWindowColourIsThePaletteWindowColour();

    // Qt's view of it.
    void brokenSheetIsDetected();
    void sheetParsesWithoutWarning_data();
    void sheetParsesWithoutWarning();
    void mainWindowAndList_data();
    void mainWindowAndList();
    void selectedMenuItem_data();
    void selectedMenuItem();
    void toolTip_data();
    void toolTip();
    void scrollBars_data();
    void scrollBars();
    void switchingReplacesTheSheet();
};

void TestStyleSheets::initTestCase()
{
    // The application sets the Fusion style; so do the tests.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    g_previousHandler = qInstallMessageHandler(collectWarnings);
}

void TestStyleSheets::init()
{
    g_warnings.clear();
}

void TestStyleSheets::cleanup()
{
    qApp->setStyleSheet(QString());
    QToolTip::hideText();
}

void TestStyleSheets::cleanupTestCase()
{
    qInstallMessageHandler(g_previousHandler);
}

static void addSheetRows()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void TestStyleSheets::ruleCounts_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<int>("rules");
    QTest::addColumn<int>("comments");
    QTest::newRow("light") << false << 22 << 9;
    QTest::newRow("dark") << true << 24 << 9;
}

void TestStyleSheets::ruleCounts()
{
    QFETCH(bool, dark);
    QFETCH(int, rules);
    QFETCH(int, comments);
    const QString &text = sheet(dark);
    QCOMPARE(text.count(QLatin1Char('{')), rules);
    QCOMPARE(text.count(QLatin1Char('}')), rules);
    QCOMPARE(text.count(QStringLiteral("/*")), comments + (dark ? 3 : 0));
    QCOMPARE(text.count(QStringLiteral("*/")), comments + (dark ? 3 : 0));
    QString error;
    const QList<Rule> parsed = parseSheet(text, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(parsed.size(), rules);
}

void TestStyleSheets::textForm_data()
{
    addSheetRows();
}

void TestStyleSheets::textForm()
{
    QFETCH(bool, dark);
    const QString &text = sheet(dark);

    QVERIFY(text.startsWith(QLatin1String("\nQWidget {\n")));
    QVERIFY(text.endsWith(QLatin1String("\n}\n")));
    QVERIFY(!text.endsWith(QLatin1String("\n\n")));
    QVERIFY(!text.contains(QLatin1Char('\t')));
    QVERIFY(!text.contains(QLatin1Char('\r')));
    QVERIFY(!text.contains(QLatin1String("\n\n\n")));
    for (const QChar c : text)
        QVERIFY2(c == QLatin1Char('\n') || (c.unicode() >= 0x20 && c.unicode() < 0x7f),
                 qPrintable(QString::number(c.unicode())));
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        QVERIFY2(!line.endsWith(QLatin1Char(' ')), qPrintable(line));
        QVERIFY2(line.isEmpty() || !line.at(0).isSpace() || line.startsWith(QLatin1String("    ")),
                 qPrintable(line));
        QVERIFY2(!line.startsWith(QLatin1String("     ")), qPrintable(line));
    }

    QString error;
    const QList<Rule> rules = parseSheet(text, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    // One empty line between consecutive rules; a group comment right above its rule, with an
    // empty line before it, except "/* Menus */" right after the dark sheet's rule 8.
    QVERIFY(!text.contains(QLatin1String("}\n}")));
    if (dark) {
        QVERIFY(text.contains(QLatin1String("    border: 1px solid #f0f0f0;\n}\n/* Menus */\nQMenu {\n")));
        QCOMPARE(text.count(QLatin1String("}\n\n")), 24 - 1 - 1);
    } else {
        QVERIFY(text.contains(QLatin1String("}\n\n/* Menus */\nQMenu {\n")));
        QCOMPARE(text.count(QLatin1String("}\n\n")), 22 - 1);
    }
    QCOMPARE(text.count(QLatin1String("\n\n/* ")), dark ? 8 : 9);

    // Rule 2's selector list runs over three lines, each break following a comma; all others
    // stand on one line.
    for (int i = 0; i < rules.size(); ++i)
        QCOMPARE(rules.at(i).selectorLines, i == 1 ? 3 : 1);
    static const QRegularExpression rule2(QStringLiteral(
        "\\n/\\* Text inputs \\*/\\n(QLineEdit, [A-Za-z:, -]+,)\\n([A-Za-z:, -]+,)\\n([A-Za-z:, -]+) \\{\\n"));
    const QRegularExpressionMatch m = rule2.match(text);
    QVERIFY(m.hasMatch());
    QVERIFY(m.captured(3).endsWith(QLatin1String("QSpinBox::down-button")));
}

void TestStyleSheets::selectors_data()
{
    addSheetRows();
}

void TestStyleSheets::selectors()
{
    QFETCH(bool, dark);
    QString error;
    const QList<Rule> rules = parseSheet(sheet(dark), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QList<QStringList> expected = darkSelectors();
    if (!dark)
        expected.remove(6, 2);
    QCOMPARE(rules.size(), expected.size());
    for (int i = 0; i < rules.size(); ++i)
        QCOMPARE(rules.at(i).selectors, expected.at(i));

    // Rule 23 gives its background to exactly these two pages.
    const Rule *pages = findRule(rules, QStringLiteral("QScrollBar::add-page:vertical"));
    QVERIFY(pages);
    QCOMPARE(pages->selectors.size(), 2);
    QVERIFY(!sheet(dark).contains(QLatin1String("QScrollBar::sub-page:vertical")));
    QVERIFY(!sheet(dark).contains(QLatin1String("QScrollBar::add-page:horizontal")));
}

void TestStyleSheets::groupComments()
{
    for (const bool dark : {false, true}) {
        QString error;
        const QList<Rule> rules = parseSheet(sheet(dark), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const QString scroll = dark ? QStringLiteral("Scrollbars (simple dark)")
                                    : QStringLiteral("Scrollbars (simple light)");
        // Dark rule number to comment.
        const QList<QPair<int, QString>> comments{
            {2, QStringLiteral("Text inputs")},  {3, QStringLiteral("List widget")},
            {4, QStringLiteral("Buttons")},      {9, QStringLiteral("Menus")},
            {11, QStringLiteral("Toolbars and status bar")},
            {12, QStringLiteral("Tabs")},        {15, scroll},
            {16, scroll},                        {24, QStringLiteral("Tooltips")}};
        for (int i = 0; i < rules.size(); ++i) {
            const int number = dark ? i + 1 : darkNumber(i);
            QString want;
            for (const auto &c : comments)
                if (c.first == number)
                    want = c.second;
            QVERIFY2(rules.at(i).groupComment == want,
                     qPrintable(QStringLiteral("rule %1: \"%2\"").arg(number).arg(rules.at(i).groupComment)));
        }
        QCOMPARE(sheet(dark).count(QStringLiteral("/* ") + scroll + QStringLiteral(" */\n")), 2);
    }
}

void TestStyleSheets::darkOnlyRules()
{
    QVERIFY(!LIGHT_STYLESHEET.contains(QLatin1String("QRadioButton")));
    QCOMPARE(DARK_STYLESHEET.count(QLatin1String("QRadioButton")), 2);

    // The three trailing comments, each behind its declaration on the same line.
    QVERIFY(DARK_STYLESHEET.contains(QLatin1String("\n    border: 1px solid #a0a0a0; /* light ring on dark bg */\n")));
    QVERIFY(DARK_STYLESHEET.contains(
        QLatin1String("\n    background-color: #202020; /* dark center (unchecked) */\n")));
    QVERIFY(DARK_STYLESHEET.contains(
        QLatin1String("\n    background-color: #f0f0f0; /* light center when selected */\n")));

    QString error;
    const QList<Rule> rules = parseSheet(DARK_STYLESHEET, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const Rule &indicator = rules.at(6);
    QCOMPARE(indicator.selectors, QStringList{QStringLiteral("QRadioButton::indicator")});
    QCOMPARE(indicator.declarations.size(), 5);
    QCOMPARE(indicator.declarations.at(3).comment, QStringLiteral("light ring on dark bg"));
    QCOMPARE(indicator.declarations.at(4).comment, QStringLiteral("dark center (unchecked)"));
    const Rule &checked = rules.at(7);
    QCOMPARE(checked.declarations.size(), 2);
    QCOMPARE(checked.declarations.at(0).comment, QStringLiteral("light center when selected"));
    QVERIFY(checked.declarations.at(1).comment.isEmpty());
    int trailing = 0;
    for (const Rule &r : rules)
        for (const Declaration &d : r.declarations)
            trailing += d.comment.isEmpty() ? 0 : 1;
    QCOMPARE(trailing, 3);

    // Only the light sheet sets the selected menu item's text colour.
    const Rule *lightSelected = nullptr;
    QList<Rule> light = parseSheet(LIGHT_STYLESHEET, &error);
    lightSelected = findRule(light, QStringLiteral("QMenu::item:selected"));
    const Rule *darkSelected = findRule(rules, QStringLiteral("QMenu::item:selected"));
    QVERIFY(lightSelected && darkSelected);
    QCOMPARE(lightSelected->declarations.size(), 2);
    QCOMPARE(lightSelected->declarations.at(1).property, QStringLiteral("color"));
    QCOMPARE(lightSelected->declarations.at(1).value, QStringLiteral("#ffffff"));
    QCOMPARE(darkSelected->declarations.size(), 1);
    QCOMPARE(darkSelected->declarations.at(0).property, QStringLiteral("background-color"));
}

void TestStyleSheets::sameAndDifferingValues()
{
    QString error;
    const QList<Rule> light = parseSheet(LIGHT_STYLESHEET, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QList<Rule> dark = parseSheet(DARK_STYLESHEET, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(light.size(), 22);
    QCOMPARE(dark.size(), 24);

    const QStringList sameEverywhere{QStringLiteral("selection-color"), QStringLiteral("border-radius"),
                                     QStringLiteral("padding"), QStringLiteral("margin"),
                                     QStringLiteral("width"), QStringLiteral("height"),
                                     QStringLiteral("min-width"), QStringLiteral("min-height"),
                                     QStringLiteral("subcontrol-position"),
                                     QStringLiteral("subcontrol-origin")};
    for (int i = 0; i < light.size(); ++i) {
        const int number = darkNumber(i);
        const Rule &l = light.at(i);
        const Rule &d = dark.at(number - 1);
        QCOMPARE(l.selectors, d.selectors);
        QList<Declaration> ld = l.declarations;
        if (number == 10) {
            // The dark sheet's rule 10 lacks the light sheet's `color`.
            QCOMPARE(ld.size(), 2);
            QCOMPARE(ld.takeLast().property, QStringLiteral("color"));
        }
        QCOMPARE(ld.size(), d.declarations.size());
        for (int k = 0; k < ld.size(); ++k) {
            const Declaration &a = ld.at(k);
            const Declaration &b = d.declarations.at(k);
            const QByteArray where = "rule " + QByteArray::number(number) + " " + a.property.toLatin1();
            QVERIFY2(a.property == b.property, where.constData());
            const bool same = sameEverywhere.contains(a.property) ||
                              (a.property == QLatin1String("border") && number >= 17 && number <= 20);
            if (same)
                QVERIFY2(a.value == b.value, where.constData());
            else
                QVERIFY2(a.value != b.value, where.constData());
        }
    }
    // The arrow rules' border is "1px solid #c0c0c0" in the dark sheet too.
    for (int number = 17; number <= 20; ++number)
        QCOMPARE(dark.at(number - 1).declarations.last().value, QStringLiteral("1px solid #c0c0c0"));
    // A handle has its bar's background and the page rule the same colour (rules 15, 21-23).
    for (const QList<Rule> *rules : {&light, &dark}) {
        const int base = rules == &light ? 12 : 14; // index of rule 15
        const QString bar = rules->at(base).declarations.at(0).value;
        QCOMPARE(rules->at(base + 1).declarations.at(0).value, bar);
        QCOMPARE(rules->at(base + 6).declarations.at(2).value, bar);
        QCOMPARE(rules->at(base + 7).declarations.at(2).value, bar);
        QCOMPARE(rules->at(base + 8).declarations.at(0).value, bar);
    }
}

void TestStyleSheets::noFontAndNoObjectNames()
{
    for (const bool dark : {false, true}) {
        QVERIFY(!sheet(dark).contains(QLatin1String("font"), Qt::CaseInsensitive));
        QString error;
        const QList<Rule> rules = parseSheet(sheet(dark), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        for (const Rule &r : rules)
            for (const QString &s : r.selectors)
                QVERIFY2(!s.contains(QLatin1Char('#')), qPrintable(s));
    }
}

void TestStyleSheets::lightWindowColourIsThePaletteWindowColour()
{
    QMainWindow w;
    Ui_MainWindow ui{};
    ui.setupUi(&w);
    QString error;
    const QList<Rule> rules = parseSheet(LIGHT_STYLESHEET, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(QColor(rules.at(0).declarations.at(0).value), w.palette().color(QPalette::Active, QPalette::Window));
}

void TestStyleSheets::brokenSheetIsDetected()
{
    // The warning filter catches what Qt says about a sheet it cannot parse.
    qApp->setStyleSheet(QStringLiteral("QWidget { color: #ffffff;\nQMenu { color"));
    QWidget w;
    w.show();
    w.grab();
    QVERIFY2(!styleSheetWarnings().isEmpty(), qPrintable(g_warnings.join(QLatin1Char('\n'))));
}

void TestStyleSheets::sheetParsesWithoutWarning_data()
{
    addSheetRows();
}

void TestStyleSheets::sheetParsesWithoutWarning()
{
    QFETCH(bool, dark);
    qApp->setStyleSheet(sheet(dark));
    QCOMPARE(qApp->styleSheet(), sheet(dark));

    // The form, and one widget of each class that a rule names.
    FormWindow form;
    QVERIFY(QTest::qWaitForWindowExposed(&form.window));
    form.ui.listWidget->setCurrentRow(1);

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
    radio1->setChecked(true);
    layout->addWidget(radio1);
    layout->addWidget(radio2);
    auto *toolBar = new QToolBar;
    toolBar->addAction(QStringLiteral("act"));
    layout->addWidget(toolBar);
    auto *tabs = new QTabWidget;
    tabs->addTab(new QLabel(QStringLiteral("a")), QStringLiteral("A"));
    tabs->addTab(new QLabel(QStringLiteral("b")), QStringLiteral("B"));
    layout->addWidget(tabs);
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
    menu.popup(QPoint(60, 60));
    QVERIFY(QTest::qWaitForWindowExposed(&menu));
    menu.setActiveAction(copy);
    menu.grab();
    menu.close();

    QToolTip::showText(QPoint(80, 80), QStringLiteral("tip"), form.ui.listWidget);
    QApplication::processEvents();

    const QStringList warnings = styleSheetWarnings();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

void TestStyleSheets::mainWindowAndList_data()
{
    addSheetRows();
}

void TestStyleSheets::mainWindowAndList()
{
    QFETCH(bool, dark);
    const Colors &c = colors(dark);
    qApp->setStyleSheet(sheet(dark));
    FormWindow form;
    QVERIFY(QTest::qWaitForWindowExposed(&form.window));
    const Ui_MainWindow &ui = form.ui;

    // The main window: a spot of the central widget beside the fixed-size Help button.
    const QImage window = grabImage(&form.window);
    const QRect button = ui.helpButton->geometry();
    const QPoint free(ui.centralwidget->width() - 4, button.center().y());
    for (QWidget *child : {static_cast<QWidget *>(ui.comboBox), static_cast<QWidget *>(ui.listWidget),
                           static_cast<QWidget *>(ui.helpButton)})
        QVERIFY(!child->geometry().contains(free));
    QCOMPARE(pixelAt(window, ui.centralwidget->mapTo(&form.window, free)), hex(c.window));
    QCOMPARE(pixelAt(window, ui.centralwidget->mapTo(&form.window, QPoint(2, 2))), hex(c.window));
    QCOMPARE(form.window.palette().color(QPalette::Window).name(), hex(c.window));

    // The result list, below its items, and a selected item.
    ui.listWidget->setCurrentRow(1);
    QApplication::processEvents();
    const QImage list = grabImage(ui.listWidget);
    QWidget *viewport = ui.listWidget->viewport();
    const QPoint below = viewport->mapTo(ui.listWidget, QPoint(viewport->width() / 2, viewport->height() - 4));
    QVERIFY(!ui.listWidget->itemAt(viewport->mapFrom(ui.listWidget, below)));
    QCOMPARE(pixelAt(list, below), hex(c.list));
    const QRect item = ui.listWidget->visualItemRect(ui.listWidget->item(1));
    const QPoint inItem = viewport->mapTo(ui.listWidget, QPoint(viewport->width() - 6, item.center().y()));
    QCOMPARE(pixelAt(list, inItem), hex(c.selection));

    // The letters field, the Help button and the status bar.
    const QImage combo = grabImage(ui.comboBox);
    QCOMPARE(pixelAt(combo, QPoint(ui.comboBox->width() / 2, ui.comboBox->height() / 2)), hex(c.lineEdit));
    const QImage help = grabImage(ui.helpButton);
    QCOMPARE(pixelAt(help, QPoint(3, ui.helpButton->height() / 2)), hex(c.button));
    const QImage status = grabImage(ui.statusbar);
    QCOMPARE(pixelAt(status, QPoint(ui.statusbar->width() / 2, ui.statusbar->height() / 2)), hex(c.statusBar));
}

void TestStyleSheets::selectedMenuItem_data()
{
    addSheetRows();
}

void TestStyleSheets::selectedMenuItem()
{
    QFETCH(bool, dark);
    const Colors &c = colors(dark);
    qApp->setStyleSheet(sheet(dark));

    QMenu menu;
    QAction *copy = menu.addAction(QStringLiteral("Copy"));
    QAction *paste = menu.addAction(QStringLiteral("Paste"));
    menu.addAction(QStringLiteral("Select All Letters"));
    menu.popup(QPoint(300, 300));
    QVERIFY(QTest::qWaitForWindowExposed(&menu));
    menu.setActiveAction(paste);
    QCOMPARE(menu.activeAction(), paste);

    const QImage image = grabImage(&menu);
    const QRect selected = menu.actionGeometry(paste);
    const QRect plain = menu.actionGeometry(copy);
    QVERIFY(selected.isValid() && plain.isValid());
    QCOMPARE(pixelAt(image, QPoint(selected.right() - 3, selected.center().y())), hex(c.menuSelected));
    QCOMPARE(pixelAt(image, QPoint(plain.right() - 3, plain.center().y())), hex(c.menu));
    // The item's text in the menu's (dark) or the selected item's (light) text colour.
    QVERIFY(containsColor(image, selected, QColor(hex(c.menuText)), 24));
    menu.close();
}

void TestStyleSheets::toolTip_data()
{
    addSheetRows();
}

void TestStyleSheets::toolTip()
{
    QFETCH(bool, dark);
    const Colors &c = colors(dark);
    qApp->setStyleSheet(sheet(dark));
    FormWindow form;
    QVERIFY(QTest::qWaitForWindowExposed(&form.window));

    QToolTip::showText(form.ui.listWidget->mapToGlobal(QPoint(20, 20)), form.ui.listWidget->toolTip(),
                       form.ui.listWidget);
    QWidget *tip = nullptr;
    QTRY_VERIFY([&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->inherits("QTipLabel") && w->isVisible())
                tip = w;
        return tip != nullptr;
    }());
    const QImage image = grabImage(tip);
    const int w = image.width();
    const int h = image.height();
    QVERIFY(w > 10 && h > 10);
    // Border.
    QCOMPARE(pixelAt(image, QPoint(0, h / 2)), hex(c.tipBorder));
    QCOMPARE(pixelAt(image, QPoint(w - 1, h / 2)), hex(c.tipBorder));
    QCOMPARE(pixelAt(image, QPoint(w / 2, 0)), hex(c.tipBorder));
    QCOMPARE(pixelAt(image, QPoint(w / 2, h - 1)), hex(c.tipBorder));
    // Background, just inside the border.
    QCOMPARE(pixelAt(image, QPoint(1, 1)), hex(c.tipBackground));
    QCOMPARE(pixelAt(image, QPoint(w - 2, h - 2)), hex(c.tipBackground));
    // Text.
    QVERIFY(containsColor(image, QRect(2, 2, w - 4, h - 4), QColor(hex(c.tipText)), 24));
    QToolTip::hideText();
}

void TestStyleSheets::scrollBars_data()
{
    addSheetRows();
}

void TestStyleSheets::scrollBars()
{
    QFETCH(bool, dark);
    const Colors &c = colors(dark);
    qApp->setStyleSheet(sheet(dark));

    for (const Qt::Orientation o : {Qt::Vertical, Qt::Horizontal}) {
        const bool vertical = o == Qt::Vertical;
        ScrollBar bar(o);
        bar.setRange(0, 100);
        bar.setPageStep(20);
        bar.setValue(50);
        bar.setFixedSize(vertical ? QSize(18, 240) : QSize(240, 18));
        bar.move(500, 100);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        const QImage image = grabImage(&bar);
        const QByteArray which = vertical ? "vertical" : "horizontal";

        const QRect sub = bar.subControl(QStyle::SC_ScrollBarSubPage);
        const QRect add = bar.subControl(QStyle::SC_ScrollBarAddPage);
        const QRect handle = bar.subControl(QStyle::SC_ScrollBarSlider);
        QVERIFY2(sub.height() > 4 && sub.width() > 4, which.constData());
        QVERIFY2(add.height() > 4 && add.width() > 4, which.constData());
        QVERIFY2(handle.height() > 4 && handle.width() > 4, which.constData());

        // Both pages, the one that rule 23 names and the one it leaves to the bar, and the
        // handle's inside all show the bar's own background.
        QCOMPARE(pixelAt(image, sub.center()), hex(c.bar));
        QCOMPARE(pixelAt(image, add.center()), hex(c.bar));
        QCOMPARE(pixelAt(image, handle.center()), hex(c.bar));
        // The handle stands out by its border only.
        const QPoint handleEdge = vertical ? QPoint(handle.center().x(), handle.top())
                                           : QPoint(handle.left(), handle.center().y());
        QCOMPARE(pixelAt(image, handleEdge), hex(c.handleBorder));
        // The bar's border, inside its 10 px margins at the ends.
        const QPoint barEdge = vertical ? QPoint(0, sub.center().y()) : QPoint(sub.center().x(), 0);
        QCOMPARE(pixelAt(image, barEdge), hex(c.barBorder));
        bar.hide();
    }
}

void TestStyleSheets::switchingReplacesTheSheet()
{
    // Setting one sheet replaces the other entirely.
    qApp->setStyleSheet(DARK_STYLESHEET);
    FormWindow form;
    QVERIFY(QTest::qWaitForWindowExposed(&form.window));
    QCOMPARE(form.window.palette().color(QPalette::Window).name(), hex(kDark.window));
    qApp->setStyleSheet(LIGHT_STYLESHEET);
    QApplication::processEvents();
    QCOMPARE(form.window.palette().color(QPalette::Window).name(), hex(kLight.window));
    const QImage list = grabImage(form.ui.listWidget);
    QCOMPARE(pixelAt(list, QPoint(list.width() / 2, list.height() - 5)), hex(kLight.list));
    qApp->setStyleSheet(DARK_STYLESHEET);
    QApplication::processEvents();
    const QImage list2 = grabImage(form.ui.listWidget);
    QCOMPARE(pixelAt(list2, QPoint(list2.width() / 2, list2.height() - 5)), hex(kDark.list));
    const QStringList warnings = styleSheetWarnings();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestStyleSheets)
#include "tst_stylesheets.moc"
