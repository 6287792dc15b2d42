/*
 * Checks the exact CSS text that font_to_css() makes from a QFont: family, size, weight, style and
 * decoration in that order, with "; " between them and nothing after the last. Two helpers build
 * the fonts, text_data() pairs each with the values it must report and the text expected, and
 * text() checks those values before the text. An empty family, a size that is not positive and a
 * missing decoration are left out along with their separators, while weight and style appear in
 * every row.
 */
#include "ui/fontcss.h"

#include <QFont>
#include <QTest>

using namespace vantrel;

// Runs without a QGuiApplication, so that a default-constructed QFont has no family and neither a
// point size nor a pixel size (both -1): the public API offers no setter that clears a size
// (setPointSize(0) and setPixelSize(0) are refused with a warning), but a fractional point size
// below one half, such as 0.4, also gives pointSize() == 0 with pixelSize() == -1, and that way
// works inside a GUI application too. Each row first checks that its font really has the sizes
// and family that it claims, then the text.
class TestFontCss : public QObject
{
    Q_OBJECT

private slots:
    void text_data();
    void text();
};

namespace {

// Sizes of zero or less leave the font's own value alone, so the defaults give a font with neither
// size.
QFont font(const QString &family, qreal pointSizeF = -1, int pixelSize = -1)
{
    QFont f; // no application: family empty, point and pixel size -1
    if (!family.isEmpty())
        f.setFamily(family);
    if (pointSizeF > 0)
        f.setPointSizeF(pointSizeF);
    // Comes after the point size because QFont keeps only one of the two: with 14 and 20 given,
    // the font reports a point size of -1 and 20 pixels.
    if (pixelSize > 0)
        f.setPixelSize(pixelSize);
    return f;
}

// Works on a copy and sets all four properties, the false ones too.
QFont styled(QFont f, bool bold, bool italic, bool underline, bool strikeOut)
{
    // setBold(false) sets the normal weight, so a font with a weight in between, such as DemiBold,
    // would lose it here; the rows for those weights do without this helper.
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    f.setStrikeOut(strikeOut);
    return f;
}

} // namespace

void TestFontCss::text_data()
{
    QTest::addColumn<QFont>("font");
    QTest::addColumn<QString>("family"); // what font.family() must report
    QTest::addColumn<int>("pointSize");  // what font.pointSize() must report
    QTest::addColumn<int>("pixelSize");  // what font.pixelSize() must report
    QTest::addColumn<QString>("expected");

    const QString helvetica = QStringLiteral("Helvetica");

    // Both lines share one text-decoration declaration, parted by a blank; a second declaration
    // would override the first in CSS.
    QTest::newRow("the 14-point Helvetica example")
        << styled(font(helvetica, 14), true, true, true, true) << helvetica << 14 << -1
        << QStringLiteral("font-family: 'Helvetica'; font-size: 14pt; font-weight: bold; font-style: italic; "
                          "text-decoration: underline line-through");
    // Without underline or line-through there is no text-decoration at all, not one with the value
    // none.
    QTest::newRow("plain font ends with normal weight and style")
        << styled(font(helvetica, 14), false, false, false, false) << helvetica << 14 << -1
        << QStringLiteral("font-family: 'Helvetica'; font-size: 14pt; font-weight: normal; font-style: normal");

    // Family
    QTest::newRow("family empty: no family declaration")
        << font(QString(), 12) << QString() << 12 << -1
        << QStringLiteral("font-size: 12pt; font-weight: normal; font-style: normal");
    QTest::newRow("family with blanks, unchanged")
        << font(QStringLiteral("Times New Roman"), 11) << QStringLiteral("Times New Roman") << 11 << -1
        << QStringLiteral("font-family: 'Times New Roman'; font-size: 11pt; font-weight: normal; font-style: normal");
    // The digits and letters of "4B" could belong to a character code only after a backslash, and
    // there is none here.
    QTest::newRow("family with hex digits, unchanged")
        << font(QStringLiteral("Deja 4B"), 11) << QStringLiteral("Deja 4B") << 11 << -1
        << QStringLiteral("font-family: 'Deja 4B'; font-size: 11pt; font-weight: normal; font-style: normal");

    // Quotes and backslashes escaped, so that the sheet stays valid and names the family as given.
    const auto quotedRow = [](const char *name, const QString &family, const QString &quoted) {
        // The row expects font.family() to give the raw name back, so the escaping has to happen
        // in the text and not in the font.
        QTest::newRow(name) << font(family, 10) << family << 10 << -1
                            << QStringLiteral("font-family: '") + quoted
                                   + QStringLiteral("'; font-size: 10pt; font-weight: normal; font-style: normal");
    };
    // A bare quote would end the CSS string after the O and leave "Neil Sans'" behind as broken
    // syntax.
    quotedRow("a quote", QStringLiteral("O'Neil Sans"), QStringLiteral(R"(O\'Neil Sans)"));
    quotedRow("quotes at both ends", QStringLiteral("'Odd'"), QStringLiteral(R"(\'Odd\')"));
    quotedRow("a backslash before a letter that is no hex digit", QStringLiteral(R"(Back\slash)"),
              QStringLiteral(R"(Back\\slash)"));
    // The backslash is doubled, and the B after it is written as its character code, 0x42. Six
    // digits are the most that a CSS escape takes, so no letter that follows can be read as part
    // of the code.
    quotedRow("a backslash before hex digits: the first one as a hex escape", QStringLiteral(R"(Fonts\Bold)"),
              QStringLiteral(R"(Fonts\\\000042old)"));
    quotedRow("a backslash before a quote", QStringLiteral(R"(It\'s)"), QStringLiteral(R"(It\\\'s)"));
    // Each of the two backslashes is doubled, which makes four, and the fifth begins the code for
    // the digit 1, 0x31.
    quotedRow("two backslashes before a digit", QStringLiteral(R"(a\\1)"), QStringLiteral(R"(a\\\\\000031)"));
    // A single backslash here would escape the closing quote of the family.
    quotedRow("a trailing backslash", QStringLiteral(R"(Trail\)"), QStringLiteral(R"(Trail\\)"));

    // Size
    QTest::newRow("point size 1")
        << font(helvetica, 1) << helvetica << 1 << -1
        << QStringLiteral("font-family: 'Helvetica'; font-size: 1pt; font-weight: normal; font-style: normal");
    QTest::newRow("point size 72")
        << font(helvetica, 72) << helvetica << 72 << -1
        << QStringLiteral("font-family: 'Helvetica'; font-size: 72pt; font-weight: normal; font-style: normal");
    // QFont::pointSize() rounds to the nearest whole number, and the text is expected to follow
    // it, not pointSizeF().
    QTest::newRow("fractional point size 10.4: the whole number pointSize() gives")
        << font(helvetica, 10.4) << helvetica << 10 << -1
        << QStringLiteral("font-family: 'Helvetica'; font-size: 10pt; font-weight: normal; font-style: normal");
    // The other side of the rounding edge: 10.4 gives 10, and a half goes up.
    QTest::newRow("fractional point size 10.5 rounds to 11")
        << font(helvetica, 10.5) << helvetica << 11 << -1
        << QStringLiteral("font-family: 'Helvetica'; font-size: 11pt; font-weight: normal; font-style: normal");
    // A font sized in pixels reports -1 for its point size, which must not end up in the text as
    // "-1pt".
    QTest::newRow("pixel size 16 (point size -1)")
        << font(helvetica, -1, 16) << helvetica << -1 << 16
        << QStringLiteral("font-family: 'Helvetica'; font-size: 16px; font-weight: normal; font-style: normal");
    QTest::newRow("pixel size set after a point size replaces it")
        << font(helvetica, 14, 20) << helvetica << -1 << 20
        << QStringLiteral("font-family: 'Helvetica'; font-size: 20px; font-weight: normal; font-style: normal");
    QTest::newRow("pixel size, family empty")
        << font(QString(), -1, 16) << QString() << -1 << 16
        << QStringLiteral("font-size: 16px; font-weight: normal; font-style: normal");
    // The separator belongs to the part left out, so just one stands between family and weight.
    QTest::newRow("neither size (both -1): family straight to weight")
        << font(helvetica) << helvetica << -1 << -1
        << QStringLiteral("font-family: 'Helvetica'; font-weight: normal; font-style: normal");
    QTest::newRow("neither size nor family: begins with weight")
        << QFont() << QString() << -1 << -1 << QStringLiteral("font-weight: normal; font-style: normal");
    // The helper does set this size, as 0.4 is above zero, but it rounds to 0. A test for -1 alone
    // would let "0pt" through, so the size has to be positive to count.
    QTest::newRow("point size 0.4 gives pointSize 0, pixel size -1: no size")
        << font(helvetica, 0.4) << helvetica << 0 << -1
        << QStringLiteral("font-family: 'Helvetica'; font-weight: normal; font-style: normal");
    // The decoration does not depend on the parts before it, and the text still begins without a
    // separator.
    QTest::newRow("neither size, everything else set")
        << styled(QFont(), true, true, true, true) << QString() << -1 << -1
        << QStringLiteral("font-weight: bold; font-style: italic; text-decoration: underline line-through");

    // Weight and style
    QTest::newRow("bold") << styled(font(helvetica, 14), true, false, false, false) << helvetica << 14 << -1
                          << QStringLiteral(
                                 "font-family: 'Helvetica'; font-size: 14pt; font-weight: bold; font-style: normal");
    QTest::newRow("italic")
        << styled(font(helvetica, 14), false, true, false, false) << helvetica << 14 << -1
        << QStringLiteral("font-family: 'Helvetica'; font-size: 14pt; font-weight: normal; font-style: italic");
    {
        QFont demi = font(helvetica, 14);
        demi.setWeight(QFont::DemiBold); // QFont::bold() is true above Medium
        QTest::newRow("demi-bold counts as bold")
            << demi << helvetica << 14 << -1
            << QStringLiteral("font-family: 'Helvetica'; font-size: 14pt; font-weight: bold; font-style: normal");
        QFont medium = font(helvetica, 14);
        // This is the edge itself: bold() asks for a weight above Medium, so Medium is the
        // heaviest named weight that still counts as normal.
        medium.setWeight(QFont::Medium);
        QTest::newRow("medium counts as normal")
            << medium << helvetica << 14 << -1
            << QStringLiteral("font-family: 'Helvetica'; font-size: 14pt; font-weight: normal; font-style: normal");
        QFont oblique = font(helvetica, 14);
        oblique.setStyle(QFont::StyleOblique); // QFont::italic() is true for any style but normal
        QTest::newRow("oblique counts as italic")
            << oblique << helvetica << 14 << -1
            << QStringLiteral("font-family: 'Helvetica'; font-size: 14pt; font-weight: normal; font-style: italic");
    }

    // Decoration
    QTest::newRow("underline alone")
        << styled(font(helvetica, 14), false, false, true, false) << helvetica << 14 << -1
        << QStringLiteral("font-family: 'Helvetica'; font-size: 14pt; font-weight: normal; font-style: normal; "
                          "text-decoration: underline");
    // With no underline before it, the value must start without the blank that parts the two
    // lines.
    QTest::newRow("line-through alone")
        << styled(font(helvetica, 14), false, false, false, true) << helvetica << 14 << -1
        << QStringLiteral("font-family: 'Helvetica'; font-size: 14pt; font-weight: normal; font-style: normal; "
                          "text-decoration: line-through");
    // The order of the two words is fixed, underline first, because the text is compared character
    // by character.
    QTest::newRow("underline and line-through")
        << styled(font(helvetica, 14), false, false, true, true) << helvetica << 14 << -1
        << QStringLiteral("font-family: 'Helvetica'; font-size: 14pt; font-weight: normal; font-style: normal; "
                          "text-decoration: underline line-through");
    QTest::newRow("bold italic, no decoration")
        << styled(font(helvetica, 9), true, true, false, false) << helvetica << 9 << -1
        << QStringLiteral("font-family: 'Helvetica'; font-size: 9pt; font-weight: bold; font-style: italic");
}

void TestFontCss::text()
{
    QFETCH(QFont, font);
    QFETCH(QString, family);
    QFETCH(int, pointSize);
    QFETCH(int, pixelSize);
    QFETCH(QString, expected);

    // The row's font is what it claims to be.
    QCOMPARE(font.family(), family);
    // A Qt that rounded or reset sizes differently would fail here, on the row's premise, and not
    // further down as a seeming error in the text.
    QCOMPARE(font.pointSize(), pointSize);
    QCOMPARE(font.pixelSize(), pixelSize);

    const QString css = font_to_css(font);
    QCOMPARE(css, expected);
    // The text equals `expected` by now, so these two lines also guard the table: a row written
    // with a separator at its end would fail here.
    QVERIFY(!css.endsWith(QLatin1Char(';')));
    QVERIFY(!css.endsWith(QLatin1Char(' ')));
    QCOMPARE(font_to_css(font), css); // depends only on the font
}

QTEST_GUILESS_MAIN(TestFontCss)
#include "tst_fontcss.moc"
