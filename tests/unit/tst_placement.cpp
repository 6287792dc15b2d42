#include "ui/placement.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace vantrel;

class TestPlacement : public QObject
{
    Q_OBJECT

private slots:
    void floorHalf_data();
    void floorHalf();
    void center_data();
    void center();
    void minimumSize_data();
    void minimumSize();
    void beside_data();
    void beside();
    void restoredPosition_data();
    void restoredPosition();
    void restoredSize_data();
    void restoredSize();
};

void TestPlacement::floorHalf_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("half");
    QTest::newRow("0") << 0 << 0;
    QTest::newRow("1") << 1 << 0;
    QTest::newRow("-1") << -1 << -1;
    QTest::newRow("199") << 199 << 99;
    QTest::newRow("-199 (not -99)") << -199 << -100;
    QTest::newRow("-200") << -200 << -100;
    QTest::newRow("min") << std::numeric_limits<int>::min() << std::numeric_limits<int>::min() / 2;
    QTest::newRow("max") << std::numeric_limits<int>::max() << std::numeric_limits<int>::max() / 2;
}

void TestPlacement::floorHalf()
{
    QFETCH(int, value);
    QFETCH(int, half);
    QCOMPARE(floor_half(value), half);
    QCOMPARE(floor_half(value), static_cast<int>(std::floor(value / 2.0)));
}

void TestPlacement::center_data()
{
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QPoint>("expected");

    // Width 800 from left 0: the right edge coordinate is 799. The height is generous so that only
    // the x axis is examined (y = (2000 - 100) / 2 = 950).
    const QRect wide(0, 0, 800, 2000);
    QTest::newRow("x: 264 -> 268") << wide << QSize(264, 100) << QPoint(268, 950);
    QTest::newRow("x: 797 -> 1") << wide << QSize(797, 100) << QPoint(1, 950);
    QTest::newRow("x: 798 -> 100 (1 + 798 reaches 799)") << wide << QSize(798, 100) << QPoint(100, 950);
    QTest::newRow("x: 800 (as wide) -> 100") << wide << QSize(800, 100) << QPoint(100, 950);
    QTest::newRow("x: 1000 (wider) -> 100") << wide << QSize(1000, 100) << QPoint(100, 950);
    QTest::newRow("x: 801 (odd negative half) -> 100") << wide << QSize(801, 100) << QPoint(100, 950);

    // Height 875 from top 25 (below a menu bar): the bottom edge coordinate is 899; the half is
    // counted from the desktop's top, so 313 gives 281, 25 above the area's middle.
    const QRect high(0, 25, 2000, 875);
    QTest::newRow("y: 313 -> 281") << high << QSize(100, 313) << QPoint(950, 281);
    QTest::newRow("y: 600 -> 137") << high << QSize(100, 600) << QPoint(950, 137);
    // y + height = (875 + height) / 2 reaches the bottom edge coordinate 899 only from 923 on:
    // 922 gives -24, raised to the area's top; 923 gives 100.
    QTest::newRow("y: 922 -> 25 (pinned to top)") << high << QSize(100, 922) << QPoint(950, 25);
    QTest::newRow("y: 923 -> 100") << high << QSize(100, 923) << QPoint(950, 100);
    QTest::newRow("y: taller -> 100") << high << QSize(100, 1000) << QPoint(950, 100);

    // A second screen whose area starts at x 800: 268 is raised to the area's left edge.
    QTest::newRow("second screen: 268 -> 800") << QRect(800, 0, 800, 2000) << QSize(264, 100) << QPoint(800, 950);
    // The 100 of the far-edge rule is itself subject to the area's top: (600 - 900) / 2 + 900 = 750
    // reaches the bottom edge coordinate 749, so y = 100, then raised to 150.
    QTest::newRow("100 pinned to top 150") << QRect(0, 150, 800, 600) << QSize(100, 900) << QPoint(350, 150);

    // The form's default size on a typical screen, both axes at once.
    QTest::newRow("264x313 on 1280x1024") << QRect(0, 0, 1280, 1024) << QSize(264, 313) << QPoint(508, 355);
}

void TestPlacement::center()
{
    QFETCH(QRect, area);
    QFETCH(QSize, window);
    QFETCH(QPoint, expected);
    QCOMPARE(center_position(area, window), expected);
}

void TestPlacement::minimumSize_data()
{
    QTest::addColumn<qlonglong>("n");
    QTest::addColumn<QSize>("available");
    QTest::addColumn<QSize>("expected");

    // 900 characters: 7 * 30 = 210.
    QTest::newRow("900 on 800x600 -> 210x252") << 900LL << QSize(800, 600) << QSize(210, 252);
    // Width quotient 106.67; the height from the unrounded width: floor(128.0) = 128 (not 127).
    QTest::newRow("900 on 320x600 -> 106x128") << 900LL << QSize(320, 600) << QSize(106, 128);
    // 500 / 3 * 1.2 = 199.99999999999997: the candidate is 199, not 200.
    QTest::newRow("900 on 500x600 -> 166x199") << 900LL << QSize(500, 600) << QSize(166, 199);
    // 10000 characters: 700 wide, 840 high candidate; 919 / 2 = 459.5 is set as 459.
    QTest::newRow("10000 on 2400x919 -> 700x459") << 10000LL << QSize(2400, 919) << QSize(700, 459);
    // floor(sqrt(n)): 899 gives 29 (203), 960 gives 30.
    QTest::newRow("899 -> 203x243") << 899LL << QSize(1280, 1024) << QSize(203, 243);
    QTest::newRow("960 -> 210x252") << 960LL << QSize(1280, 1024) << QSize(210, 252);
    QTest::newRow("empty text") << 0LL << QSize(1280, 1024) << QSize(0, 0);
    QTest::newRow("no area") << 900LL << QSize(0, 0) << QSize(0, 0);
    // A perfect square beyond double's exact sqrt range of doubt: 94906265^2.
    QTest::newRow("huge n, area bound") << 94906265LL * 94906265LL << QSize(3000, 1000) << QSize(1000, 500);
}

void TestPlacement::minimumSize()
{
    QFETCH(qlonglong, n);
    QFETCH(QSize, available);
    QFETCH(QSize, expected);
    QCOMPARE(dialog_minimum_size(static_cast<qsizetype>(n), available), expected);
}

void TestPlacement::beside_data()
{
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QPoint>("windowPos");
    QTest::addColumn<QSize>("windowFrame");
    QTest::addColumn<QSize>("dialogFrame");
    QTest::addColumn<QPoint>("expected");

    const QRect screen(0, 0, 1280, 1024); // right() 1279, bottom() 1023

    // Right side: x = 100 + 300 + 1 = 401; y = 100 + (400 - 300) / 2 = 150.
    QTest::newRow("right side") << screen << QPoint(100, 100) << QSize(300, 400) << QSize(200, 300) << QPoint(401, 150);
    // The right side just fits: 1078 + 200 = 1278 < 1279.
    QTest::newRow("right side, last fit")
        << screen << QPoint(777, 100) << QSize(300, 400) << QSize(200, 300) << QPoint(1078, 150);
    // One more column: 1079 + 200 = 1279 reaches right(): the left side, 778 - 200 - 1 = 577.
    QTest::newRow("left fallback at right()")
        << screen << QPoint(778, 100) << QSize(300, 400) << QSize(200, 300) << QPoint(577, 150);
    QTest::newRow("left fallback") << screen << QPoint(900, 100) << QSize(300, 400) << QSize(200, 300)
                                   << QPoint(699, 150);
    // Both sides too narrow: 500 - 700 - 1 < 0, pinned to the area's left over the window.
    QTest::newRow("both too narrow -> area left")
        << screen << QPoint(500, 100) << QSize(600, 400) << QSize(700, 300) << QPoint(0, 150);
    QTest::newRow("both too narrow, second screen")
        << QRect(1280, 0, 1280, 1024) << QPoint(1780, 100) << QSize(600, 400) << QSize(700, 300) << QPoint(1280, 150);
    // Window 301 high, dialog 500 high: (301 - 500) / 2 = -100 (not -99): 100 above the window.
    QTest::newRow("taller dialog starts 100 above")
        << screen << QPoint(100, 300) << QSize(300, 301) << QSize(200, 500) << QPoint(401, 200);
    // Pinned to the area's top (a menu bar of 25).
    QTest::newRow("pinned to top") << QRect(0, 25, 1280, 999) << QPoint(100, 30) << QSize(300, 301) << QSize(200, 500)
                                   << QPoint(401, 25);
    // Near the bottom: 800 + 50 = 850, 850 + 300 >= 1023, so y = 1023 - 300 = 723 and the frame
    // ends on row 1022, one row above the area's last row.
    QTest::newRow("near the bottom -> moved up")
        << screen << QPoint(100, 800) << QSize(300, 400) << QSize(200, 300) << QPoint(401, 723);
    // Exactly reaching bottom(): 723 + 300 = 1023 -> 723 (a no-op correction); 722 stays.
    QTest::newRow("bottom edge reached") << screen << QPoint(100, 673) << QSize(300, 400) << QSize(200, 300)
                                         << QPoint(401, 723);
    QTest::newRow("bottom edge not reached")
        << screen << QPoint(100, 672) << QSize(300, 400) << QSize(200, 300) << QPoint(401, 722);
    // A dialog taller than the area begins above the area's top after the bottom correction.
    QTest::newRow("taller than the area")
        << screen << QPoint(100, 100) << QSize(300, 400) << QSize(200, 1100) << QPoint(401, -77);
}

void TestPlacement::beside()
{
    QFETCH(QRect, area);
    QFETCH(QPoint, windowPos);
    QFETCH(QSize, windowFrame);
    QFETCH(QSize, dialogFrame);
    QFETCH(QPoint, expected);
    QCOMPARE(beside_position(area, windowPos, windowFrame, dialogFrame), expected);
}

void TestPlacement::restoredPosition_data()
{
    QTest::addColumn<QPoint>("stored");
    QTest::addColumn<QPoint>("expected");
    const int largest = std::numeric_limits<int>::max();
    const int smallest = std::numeric_limits<int>::min();
    QTest::newRow("on a screen") << QPoint(100, 100) << QPoint(100, 100);
    QTest::newRow("on no screen, kept") << QPoint(-5000, 20000) << QPoint(-5000, 20000);
    QTest::newRow("at the bound, kept") << QPoint(POSITION_MAX, -POSITION_MAX) << QPoint(POSITION_MAX, -POSITION_MAX);
    QTest::newRow("int's largest") << QPoint(largest, largest) << QPoint(POSITION_MAX, POSITION_MAX);
    QTest::newRow("int's smallest") << QPoint(smallest, smallest) << QPoint(-POSITION_MAX, -POSITION_MAX);
    QTest::newRow("one axis beyond") << QPoint(50, POSITION_MAX + 1) << QPoint(50, POSITION_MAX);
}

void TestPlacement::restoredPosition()
{
    QFETCH(QPoint, stored);
    QFETCH(QPoint, expected);
    const QPoint position = restored_position(stored);
    QCOMPARE(position, expected);
    // A window of the largest widget size at that position still has representable edges.
    const QRect frame(position, QSize(POSITION_MAX, POSITION_MAX));
    QVERIFY(frame.right() > position.x() && frame.bottom() > position.y());
}

void TestPlacement::restoredSize_data()
{
    QTest::addColumn<QSize>("stored");
    QTest::addColumn<QSize>("limit");
    QTest::addColumn<QSize>("expected");
    const QSize screen(1280, 1024);
    QTest::newRow("the default, kept") << QSize(264, 313) << screen << QSize(264, 313);
    QTest::newRow("as large as the screens, kept") << screen << screen << screen;
    QTest::newRow("32767 both ways") << QSize(32767, 32767) << screen << screen;
    QTest::newRow("int's largest") << QSize(std::numeric_limits<int>::max(), std::numeric_limits<int>::max()) << screen
                                   << screen;
    QTest::newRow("too wide only") << QSize(5000, 300) << screen << QSize(1280, 300);
    QTest::newRow("too high only") << QSize(300, 5000) << screen << QSize(300, 1024);
    // Smaller than the window allows: left to the window's own minimum size.
    QTest::newRow("negative, kept") << QSize(-5, -7) << screen << QSize(-5, -7);
    QTest::newRow("no screen known: unbounded") << QSize(5000, 5000) << QSize() << QSize(5000, 5000);
}

void TestPlacement::restoredSize()
{
    QFETCH(QSize, stored);
    QFETCH(QSize, limit);
    QFETCH(QSize, expected);
    QCOMPARE(restored_size(stored, limit), expected);
}

QTEST_GUILESS_MAIN(TestPlacement)
#include "tst_placement.moc"
