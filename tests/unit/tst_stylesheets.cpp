// The light and dark style sheets as text: their form, their rules and how the two differ.
// Each test runs once per sheet; the few that compare the two run once.

#include "stylesheetreader.h"
#include "ui/lightDarkStyles.h"
#include "ui/ui_mainwindow.h"

#include <QMainWindow>
#include <QRegularExpression>
#include <QTest>

using vantrel::Ui_MainWindow;

using vantrel::DARK_STYLESHEET;
using vantrel::LIGHT_STYLESHEET;

namespace {

// Rules numbered in the dark sheet's order; the light sheet lacks 7 and 8.
const QList<QStringList> &dark_selectors()
{
    // Built on the first call and shared from then on. The entry at index i is rule i + 1, and the
    // order of the selectors inside an entry counts too, because selectors() compares the lists as
    // they stand.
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
int dark_number(int lightIndex)
{
    // Indexes 0 to 5 give rules 1 to 6. From there on the two missing rules are skipped: index 6
    // gives 9, and the last one, 21, gives 24.
    return lightIndex < 6 ? lightIndex + 1 : lightIndex + 3;
}

} // namespace

// The tests keep no state between them: each reads the text again and parses it where it needs
// rules. Rules and often declarations are identified by position, so inserting or moving one in a
// sheet means adjusting the numbers here. Tests that parse check the error text before they index
// into the result.
class TestStyleSheets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data();

    void ruleCounts();
    void textForm();
    void selectors();
    void groupComments();
    void noFontAndNoObjectNames();
    void handlesAndPagesHaveTheBarsBackground();

    // Tests of one sheet or of both together: they run in one row only.
    void darkOnlyRules();
    void sameAndDifferingValues();
    void lightWindowColourIsThePaletteWindowColour();
};

// These rows are global, so they apply to the tests that look at one sheet and also to those that
// need a single run; the latter skip the row they have no use for.
void TestStyleSheets::initTestCase_data()
{
    add_sheet_rows();
}

// Counts braces and comment marks in the raw text and compares the braces with the number of
// parsed rules. A rule that the parser dropped or split would make the two counts disagree.
void TestStyleSheets::ruleCounts()
{
    QFETCH_GLOBAL(bool, dark);
    // The difference is the pair of radio button rules, 7 and 8, which the light sheet lacks.
    const int rules = dark ? 24 : 22;
    const int comments = 9 + (dark ? 3 : 0); // the dark sheet's three behind declarations
    const QString &text = style_sheet(dark);
    // One opening brace per rule holds because rules are not nested and no comment contains a
    // brace.
    QCOMPARE(text.count(QLatin1Char('{')), rules);
    QCOMPARE(text.count(QLatin1Char('}')), rules);
    QCOMPARE(text.count(QStringLiteral("/*")), comments);
    QCOMPARE(text.count(QStringLiteral("*/")), comments);
    QString error;
    const QList<Rule> parsed = parse_sheet(text, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(parsed.size(), rules);
}

// Checks the raw text for layout that parsing would not reveal: line ends, indentation, empty
// lines and the place of the comments.
void TestStyleSheets::textForm()
{
    QFETCH_GLOBAL(bool, dark);
    const QString &text = style_sheet(dark);

    QVERIFY(text.startsWith(QLatin1String("\nQWidget {\n")));
    QVERIFY(text.endsWith(QLatin1String("\n}\n")));
    // Together with the check above, this means the text ends in exactly one newline.
    QVERIFY(!text.endsWith(QLatin1String("\n\n")));
    QVERIFY(!text.contains(QLatin1Char('\t')));
    QVERIFY(!text.contains(QLatin1Char('\r')));
    // Three newlines in a row would be two empty lines, so at most one empty line is allowed at a
    // time.
    QVERIFY(!text.contains(QLatin1String("\n\n\n")));
    // Apart from the newline, the characters must be printable ASCII, 0x20 to 0x7e. The failure
    // message gives the character's code in decimal, as the character itself might not be visible.
    for (const QChar c : text)
        QVERIFY2(c == QLatin1Char('\n') || (c.unicode() >= 0x20 && c.unicode() < 0x7f),
                 qPrintable(QString::number(c.unicode())));
    // The text starts and ends with a newline, so the first and last pieces are empty. That is why
    // the checks below test isEmpty() before they look at the first character.
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        QVERIFY2(!line.endsWith(QLatin1Char(' ')), qPrintable(line));
        // A line starts at the margin or with four spaces, and the next check rules out a fifth.
        // Indentation is thus either 0 or 4, with no deeper levels.
        QVERIFY2(line.isEmpty() || !line.at(0).isSpace() || line.startsWith(QLatin1String("    ")), qPrintable(line));
        QVERIFY2(!line.startsWith(QLatin1String("     ")), qPrintable(line));
    }

    QString error;
    const QList<Rule> rules = parse_sheet(text, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    // One empty line between consecutive rules; a group comment right above its rule, with an
    // empty line before it, except "/* Menus */" right after the dark sheet's rule 8.
    QVERIFY(!text.contains(QLatin1String("}\n}")));
    if (dark) {
        QVERIFY(text.contains(QLatin1String("    border: 1px solid #f0f0f0;\n}\n/* Menus */\nQMenu {\n")));
        // 24 rules have 23 gaps between them. The gap between rules 8 and 9 has no empty line,
        // which leaves 22. The last rule does not count, as its brace is followed by a single
        // newline.
        QCOMPARE(text.count(QLatin1String("}\n\n")), 24 - 1 - 1);
    } else {
        QVERIFY(text.contains(QLatin1String("}\n\n/* Menus */\nQMenu {\n")));
        // With 22 rules and no exception there are 21 gaps.
        QCOMPARE(text.count(QLatin1String("}\n\n")), 22 - 1);
    }
    // There are nine group comments. In the dark sheet the one for the menus follows a brace
    // directly, so 8 have an empty line before them.
    QCOMPARE(text.count(QLatin1String("\n\n/* ")), dark ? 8 : 9);

    // Rule 2's selector list runs over three lines, each break following a comma; all others
    // stand on one line.
    for (int i = 0; i < rules.size(); ++i)
        QCOMPARE(rules.at(i).selectorLines, i == 1 ? 3 : 1);
    // Captures the three lines of the selector list. The first two must end in a comma and the
    // third must run straight into the opening brace. The character class has no newline, so a
    // capture cannot spread over two lines.
    static const QRegularExpression rule2(QStringLiteral(
        "\\n/\\* Text inputs \\*/\\n(QLineEdit, [A-Za-z:, -]+,)\\n([A-Za-z:, -]+,)\\n([A-Za-z:, -]+) \\{\\n"));
    const QRegularExpressionMatch m = rule2.match(text);
    QVERIFY(m.hasMatch());
    // The third capture is the tail of the list, so the last selector must agree with the last one
    // of rule 2 in dark_selectors().
    QVERIFY(m.captured(3).endsWith(QLatin1String("QSpinBox::down-button")));
}

// Compares the parsed selectors rule by rule with the table, which fixes the order of the rules as
// well as their contents.
void TestStyleSheets::selectors()
{
    QFETCH_GLOBAL(bool, dark);
    QString error;
    const QList<Rule> rules = parse_sheet(style_sheet(dark), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // A copy, because two entries may be removed from it. The shared static table stays whole for
    // the next row.
    QList<QStringList> expected = dark_selectors();
    // Indexes 6 and 7 are rules 7 and 8. After the removal the menu rule, number 9, stands at
    // index 6, where the light sheet has it.
    if (!dark)
        expected.remove(6, 2);
    // Equal sizes keep at(i) in range in the loop below, for a failed QCOMPARE leaves the test.
    QCOMPARE(rules.size(), expected.size());
    for (int i = 0; i < rules.size(); ++i)
        QCOMPARE(rules.at(i).selectors, expected.at(i));

    // Rule 23 gives its background to exactly these two pages.
    const Rule *pages = find_rule(rules, QStringLiteral("QScrollBar::add-page:vertical"));
    // Stops the test when no rule has this selector, before the pointer is used.
    QVERIFY(pages);
    QCOMPARE(pages->selectors.size(), 2);
    // The other two pages must not occur anywhere in the text, so they are left to the bar's own
    // background.
    QVERIFY(!style_sheet(dark).contains(QLatin1String("QScrollBar::sub-page:vertical")));
    QVERIFY(!style_sheet(dark).contains(QLatin1String("QScrollBar::add-page:horizontal")));
}

// Looks at rules without a comment too. A stray comment above one of them fails just as a missing
// one does.
void TestStyleSheets::groupComments()
{
    QFETCH_GLOBAL(bool, dark);
    QString error;
    const QList<Rule> rules = parse_sheet(style_sheet(dark), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QString scroll = dark ? QStringLiteral("Scrollbars (simple dark)")
                                : QStringLiteral("Scrollbars (simple light)");
    // Dark rule number to comment.
    const QList<QPair<int, QString>> comments{{2, QStringLiteral("Text inputs")},
                                              {3, QStringLiteral("List widget")},
                                              {4, QStringLiteral("Buttons")},
                                              {9, QStringLiteral("Menus")},
                                              {11, QStringLiteral("Toolbars and status bar")},
                                              {12, QStringLiteral("Tabs")},
                                              {15, scroll},
                                              {16, scroll},
                                              {24, QStringLiteral("Tooltips")}};
    for (int i = 0; i < rules.size(); ++i) {
        // Both sheets use the dark numbering for the lookup: the light sheet's index 6 becomes 9
        // and so expects "Menus".
        const int number = dark ? i + 1 : dark_number(i);
        // Stays empty for a rule that is not in the list, and then the rule's groupComment has to
        // be empty as well.
        QString want;
        for (const auto &c : comments)
            if (c.first == number)
                want = c.second;
        // QVERIFY2 is used for its message, which names the rule and the comment found there.
        QVERIFY2(rules.at(i).groupComment == want,
                 qPrintable(QStringLiteral("rule %1: \"%2\"").arg(number).arg(rules.at(i).groupComment)));
    }
    // Rules 15 and 16, the vertical and the horizontal bar, carry the same comment, so it occurs
    // twice.
    QCOMPARE(style_sheet(dark).count(QStringLiteral("/* ") + scroll + QStringLiteral(" */\n")), 2);
}

void TestStyleSheets::noFontAndNoObjectNames()
{
    QFETCH_GLOBAL(bool, dark);
    // Searches the whole text in any case, comments included, so "font-size" or "Font" would both
    // fail.
    QVERIFY(!style_sheet(dark).contains(QLatin1String("font"), Qt::CaseInsensitive));
    QString error;
    const QList<Rule> rules = parse_sheet(style_sheet(dark), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // The text cannot simply be searched for '#', since the colour values contain it. Only the
    // parsed selectors are looked at.
    for (const Rule &r : rules)
        for (const QString &s : r.selectors)
            QVERIFY2(!s.contains(QLatin1Char('#')), qPrintable(s));
}

void TestStyleSheets::handlesAndPagesHaveTheBarsBackground()
{
    // A handle has its bar's background and the page rule the same colour (rules 15, 21-23).
    QFETCH_GLOBAL(bool, dark);
    QString error;
    const QList<Rule> rules = parse_sheet(style_sheet(dark), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // The light sheet's index is two lower because rules 7 and 8 are absent. From base, the
    // offsets 1, 6, 7 and 8 lead to rules 16, 21, 22 and 23 in both sheets.
    const int base = dark ? 14 : 12; // index of rule 15
    // Declarations are picked by position: the background comes first in the bar and page rules
    // and third, at index 2, in the handle rules. Reordering the declarations in a sheet breaks
    // this test even if the colours stay the same.
    const QString bar = rules.at(base).declarations.at(0).value;
    QCOMPARE(rules.at(base + 1).declarations.at(0).value, bar);
    QCOMPARE(rules.at(base + 6).declarations.at(2).value, bar);
    QCOMPARE(rules.at(base + 7).declarations.at(2).value, bar);
    QCOMPARE(rules.at(base + 8).declarations.at(0).value, bar);
}

// Reads the two sheets directly and not through the row's flag, so a second run would repeat the
// same checks.
void TestStyleSheets::darkOnlyRules()
{
    QFETCH_GLOBAL(bool, dark);
    if (!dark)
        QSKIP("the dark sheet's own rules, against the light sheet: run in the dark row");
    QVERIFY(!LIGHT_STYLESHEET.contains(QLatin1String("QRadioButton")));
    // Once in the selector of rule 7 and once in that of rule 8. A mention in a comment would
    // raise the count.
    QCOMPARE(DARK_STYLESHEET.count(QLatin1String("QRadioButton")), 2);

    // The three trailing comments, each behind its declaration on the same line.
    QVERIFY(DARK_STYLESHEET.contains(QLatin1String("\n    border: 1px solid #a0a0a0; /* light ring on dark bg */\n")));
    QVERIFY(
        DARK_STYLESHEET.contains(QLatin1String("\n    background-color: #202020; /* dark center (unchecked) */\n")));
    QVERIFY(
        DARK_STYLESHEET.contains(QLatin1String("\n    background-color: #f0f0f0; /* light center when selected */\n")));

    QString error;
    const QList<Rule> rules = parse_sheet(DARK_STYLESHEET, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Index 6 is rule 7, and index 7 further down is rule 8.
    const Rule &indicator = rules.at(6);
    QCOMPARE(indicator.selectors, QStringList{QStringLiteral("QRadioButton::indicator")});
    // Settles the size first, since the comments are then read from the fourth and fifth
    // declarations.
    QCOMPARE(indicator.declarations.size(), 5);
    QCOMPARE(indicator.declarations.at(3).comment, QStringLiteral("light ring on dark bg"));
    QCOMPARE(indicator.declarations.at(4).comment, QStringLiteral("dark center (unchecked)"));
    const Rule &checked = rules.at(7);
    QCOMPARE(checked.declarations.size(), 2);
    QCOMPARE(checked.declarations.at(0).comment, QStringLiteral("light center when selected"));
    QVERIFY(checked.declarations.at(1).comment.isEmpty());
    // Counts the trailing comments over the whole sheet. The three checked above must be the only
    // ones, so one added to some other rule fails here.
    int trailing = 0;
    for (const Rule &r : rules)
        for (const Declaration &d : r.declarations)
            trailing += d.comment.isEmpty() ? 0 : 1;
    QCOMPARE(trailing, 3);

    // Only the light sheet sets the selected menu item's text colour.
    const QList<Rule> light = parse_sheet(LIGHT_STYLESHEET, &error);
    const Rule *lightSelected = find_rule(light, QStringLiteral("QMenu::item:selected"));
    const Rule *darkSelected = find_rule(rules, QStringLiteral("QMenu::item:selected"));
    // Both pointers are checked before they are used, as a sheet without the rule would give null.
    QVERIFY(lightSelected && darkSelected);
    // The light rule has a background and a text colour, the dark one just the background.
    QCOMPARE(lightSelected->declarations.size(), 2);
    QCOMPARE(lightSelected->declarations.at(1).property, QStringLiteral("color"));
    QCOMPARE(lightSelected->declarations.at(1).value, QStringLiteral("#ffffff"));
    QCOMPARE(darkSelected->declarations.size(), 1);
    QCOMPARE(darkSelected->declarations.at(0).property, QStringLiteral("background-color"));
}

// Walks the light rules and pairs them with the dark ones by number, then the declarations by
// position. Selectors, property names and their order must agree; the values must be equal or
// different depending on the property.
void TestStyleSheets::sameAndDifferingValues()
{
    QFETCH_GLOBAL(bool, dark);
    if (!dark)
        QSKIP("compares the two sheets: run in the dark row");
    QString error;
    const QList<Rule> light = parse_sheet(LIGHT_STYLESHEET, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QList<Rule> darkRules = parse_sheet(DARK_STYLESHEET, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Fixed sizes keep at(number - 1) in range below, where the highest index is 24 - 1 = 23.
    QCOMPARE(light.size(), 22);
    QCOMPARE(darkRules.size(), 24);

    // Measures and placement are common to both sheets. A property that is not listed must have
    // different values, so a new declaration with the same value in both needs an entry here, or
    // an exception like the one for the arrow borders.
    const QStringList sameEverywhere{QStringLiteral("selection-color"),
                                     QStringLiteral("border-radius"),
                                     QStringLiteral("padding"),
                                     QStringLiteral("margin"),
                                     QStringLiteral("width"),
                                     QStringLiteral("height"),
                                     QStringLiteral("min-width"),
                                     QStringLiteral("min-height"),
                                     QStringLiteral("subcontrol-position"),
                                     QStringLiteral("subcontrol-origin")};
    for (int i = 0; i < light.size(); ++i) {
        // For i = 6 this is 9, so the light menu rule meets the dark rule at index 8.
        const int number = dark_number(i);
        const Rule &l = light.at(i);
        const Rule &d = darkRules.at(number - 1);
        QCOMPARE(l.selectors, d.selectors);
        // A copy, since the last declaration may be taken off it for rule 10.
        QList<Declaration> ld = l.declarations;
        if (number == 10) {
            // The dark sheet's rule 10 lacks the light sheet's `color`.
            QCOMPARE(ld.size(), 2);
            // Removes the extra declaration and checks its name in one step. One declaration is
            // left on either side, so the size check below holds for rule 10 too.
            QCOMPARE(ld.takeLast().property, QStringLiteral("color"));
        }
        QCOMPARE(ld.size(), d.declarations.size());
        for (int k = 0; k < ld.size(); ++k) {
            const Declaration &a = ld.at(k);
            const Declaration &b = d.declarations.at(k);
            // Tells which declaration failed, for instance "rule 10 background-color".
            const QByteArray where = "rule " + QByteArray::number(number) + " " + a.property.toLatin1();
            QVERIFY2(a.property == b.property, where.constData());
            // Borders differ between the sheets except in rules 17 to 20, the arrow rules, where
            // both use the same grey.
            const bool same = sameEverywhere.contains(a.property)
                              || (a.property == QLatin1String("border") && number >= 17 && number <= 20);
            // Values are compared as text, so two spellings of one colour, such as #fff and
            // #ffffff, would count as different.
            if (same)
                QVERIFY2(a.value == b.value, where.constData());
            else
                QVERIFY2(a.value != b.value, where.constData());
        }
    }
    // The arrow rules' border is "1px solid #c0c0c0" in the dark sheet too.
    for (int number = 17; number <= 20; ++number)
        QCOMPARE(darkRules.at(number - 1).declarations.last().value, QStringLiteral("1px solid #c0c0c0"));
}

void TestStyleSheets::lightWindowColourIsThePaletteWindowColour()
{
    QFETCH_GLOBAL(bool, dark);
    if (dark)
        QSKIP("the light sheet against the form's palette: run in the light row");
    // No style sheet is set in this program, so the palette read below is the form's own and not
    // one that a sheet has changed. The window need not be shown for that.
    QMainWindow w;
    Ui_MainWindow ui{};
    ui.setupUi(&w);
    QString error;
    const QList<Rule> rules = parse_sheet(LIGHT_STYLESHEET, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // The first declaration of rule 1, for QWidget, holds the background. The colour group is
    // named explicitly because a palette keeps separate colours for active, inactive and disabled
    // windows. Comparing as QColor makes the spelling of the value irrelevant.
    QCOMPARE(QColor(rules.at(0).declarations.at(0).value), w.palette().color(QPalette::Active, QPalette::Window));
}

// The form needs a QApplication, which this macro creates before it runs the tests.
QTEST_MAIN(TestStyleSheets)
#include "tst_stylesheets.moc"
