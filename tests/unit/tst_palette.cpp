// The form palette, as the window has it right after setupUi on a bare QMainWindow.

#include "ui/ui_mainwindow.h"

#include <QApplication>
#include <QTest>

using vantrel::Ui_MainWindow;

namespace {

// One role's expected colors in the three groups. The name serves only to label test rows, as in
// "Active/Link". Brush styles are not held here; entry_data() derives them.
struct Entry
{
    QPalette::ColorRole role;
    const char *name;
    QColor active, inactive, disabled;
};

// The form palette: rows are the roles in QPalette::ColorRole order, columns the groups.
const QList<Entry> &table()
{
    // Built at the first call and kept until the program ends, so the returned reference stays
    // valid for callers.
    static const QList<Entry> entries
    {
        {QPalette::WindowText, "WindowText", QColor(0, 0, 0, 216), QColor(0, 0, 0, 216), QColor(0, 0, 0, 193)},
            {QPalette::Button, "Button", QColor(246, 246, 246, 255), QColor(246, 246, 246, 255),
             QColor(246, 246, 246, 255)},
            {QPalette::Light, "Light", QColor(255, 255, 255, 255), QColor(255, 255, 255, 255),
             QColor(255, 255, 255, 255)},
            {QPalette::Midlight, "Midlight", QColor(250, 250, 250, 255), QColor(250, 250, 250, 255),
             QColor(250, 250, 250, 255)},
            {QPalette::Dark, "Dark", QColor(191, 191, 191, 255), QColor(191, 191, 191, 255), QColor(191, 191, 191, 255)},
            {QPalette::Mid, "Mid", QColor(176, 176, 176, 255), QColor(176, 176, 176, 255), QColor(176, 176, 176, 255)},
            {QPalette::Text, "Text", QColor(0, 0, 0, 216), QColor(0, 0, 0, 216), QColor(0, 0, 0, 193)},
            {QPalette::BrightText, "BrightText", QColor(255, 255, 255, 255), QColor(255, 255, 255, 255),
             QColor(255, 255, 255, 255)},
            {QPalette::ButtonText, "ButtonText", QColor(0, 0, 0, 255), QColor(0, 0, 0, 255), QColor(154, 154, 154, 255)},
            {QPalette::Base, "Base", QColor(255, 255, 255, 255), QColor(255, 255, 255, 255), QColor(213, 210, 201, 255)},
            {QPalette::Window, "Window", QColor(213, 210, 201, 255), QColor(246, 246, 246, 255),
             QColor(213, 210, 201, 255)},
            {QPalette::Shadow, "Shadow", QColor(0, 0, 0, 255), QColor(0, 0, 0, 255), QColor(0, 0, 0, 255)},
            {QPalette::Highlight, "Highlight", QColor(164, 184, 241, 255), QColor(212, 212, 212, 255),
             QColor(212, 212, 212, 255)},
            {QPalette::HighlightedText, "HighlightedText", QColor(0, 0, 0, 216), QColor(0, 0, 0, 216),
             QColor(0, 0, 0, 193)},
            {QPalette::Link, "Link", QColor(9, 79, 209, 255), QColor(0, 0, 255, 255), QColor(0, 0, 255, 255)},
            {QPalette::LinkVisited, "LinkVisited", QColor(255, 0, 255, 255), QColor(255, 0, 255, 255),
             QColor(255, 0, 255, 255)},
            {QPalette::AlternateBase, "AlternateBase", QColor(250, 250, 250, 255), QColor(250, 250, 250, 255),
             QColor(250, 250, 250, 255)},
            {QPalette::ToolTipBase, "ToolTipBase", QColor(255, 255, 255, 255), QColor(255, 255, 255, 255),
             QColor(255, 255, 255, 255)},
            {QPalette::ToolTipText, "ToolTipText", QColor(0, 0, 0, 255), QColor(0, 0, 0, 255), QColor(0, 0, 0, 255)},
            {QPalette::PlaceholderText, "PlaceholderText", QColor(0, 0, 0, 255), QColor(0, 0, 0, 255),
             QColor(0, 0, 0, 255)},
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
            {QPalette::Accent, "Accent", QColor(0, 36, 213, 255), QColor(0, 36, 213, 255), QColor(0, 36, 213, 255)},
#endif
    };
    return entries;
}

#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
// Has to match the number of rows in table() under the same version condition: 20 common roles
// plus Accent. entry_data() checks it against the table, everyEntryIsSet() against Qt's own enum.
constexpr int kRoles = 21;
#else
constexpr int kRoles = 20; // Qt before 6.6 has no Accent role
#endif

} // namespace

// Compares the palette that setupUi() gives a window with expected values in two ways: row by row
// from table(), and through literals that do not depend on it. A new window is built for a row, so
// changes to one cannot carry over.
class TestPalette : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void entry_data();
    void entry();
    void everyEntryIsSet();
    void paletteIsSetOnlyOnTheWindow();
    void spotChecks();
    void accent();
    void formPaletteIsNotTheSystemPalette();

private:
    // Owned by hand: init() allocates it and cleanup() deletes it, together with its child
    // widgets.
    QMainWindow *m_window = nullptr;
    // Holds pointers to widgets that belong to m_window. They are valid only between init() and
    // cleanup(), as deleting the window deletes the widgets too.
    Ui_MainWindow m_ui{};
};

void TestPalette::init()
{
    m_window = new QMainWindow;
    // Drops the pointers to the previous window's widgets before setupUi() fills in new ones.
    m_ui = Ui_MainWindow{};
    m_ui.setupUi(m_window);
}

void TestPalette::cleanup()
{
    delete m_window;
    m_window = nullptr;
}

// Crosses the three groups with the roles in table(), giving labels such as "Inactive/Window". It
// needs no window, as it only describes what to expect.
void TestPalette::entry_data()
{
    QTest::addColumn<QPalette::ColorGroup>("group");
    QTest::addColumn<QPalette::ColorRole>("role");
    QTest::addColumn<QColor>("color");
    QTest::addColumn<Qt::BrushStyle>("style");

    const struct
    {
        QPalette::ColorGroup group;
        const char *name;
    } groups[] = {{QPalette::Active, "Active"}, {QPalette::Inactive, "Inactive"}, {QPalette::Disabled, "Disabled"}};
    int rows = 0;
    for (const auto &g : groups) {
        for (const Entry &e : table()) {
            // Picks the color column that belongs to the group; whatever is neither Active nor
            // Inactive here is Disabled.
            const QColor c = g.group == QPalette::Active     ? e.active
                             : g.group == QPalette::Inactive ? e.inactive
                                                             : e.disabled;
            // Placeholder text is the exception: outside the Active group its brush has no
            // pattern, although it still carries a color. The other entries are solid.
            const bool noBrush = e.role == QPalette::PlaceholderText && g.group != QPalette::Active;
            QTest::addRow("%s/%s", g.name, e.name)
                << g.group << e.role << c << (noBrush ? Qt::NoBrush : Qt::SolidPattern);
            ++rows;
        }
    }
    // Catches a row added to or dropped from table() without a change to kRoles: 3 * 21 = 63 rows
    // with Accent, 3 * 20 = 60 without.
    QCOMPARE(rows, 3 * kRoles);
}

void TestPalette::entry()
{
    QFETCH(QPalette::ColorGroup, group);
    QFETCH(QPalette::ColorRole, role);
    QFETCH(QColor, color);
    QFETCH(Qt::BrushStyle, style);

    const QPalette p = m_window->palette();
    // Has to be tested separately, because brush() also returns something for an entry that was
    // never set, and that could match by chance.
    QVERIFY(p.isBrushSet(group, role));
    const QBrush b = p.brush(group, role);
    QCOMPARE(b.color(), color);
    QCOMPARE(b.color().spec(), QColor::Rgb);
    QCOMPARE(b.color().alpha(), color.alpha());
    // Style and color are independent in a QBrush, so a NoBrush row still has its color compared
    // above.
    QCOMPARE(b.style(), style);
}

// Walks Qt's own list of roles instead of table(), so a role that the table does not mention is
// noticed as well.
void TestPalette::everyEntryIsSet()
{
    const QPalette p = m_window->palette();
    int set = 0;
    int solid = 0;
    int noBrush = 0;
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        for (int r = 0; r < QPalette::NColorRoles; ++r) {
            const auto role = static_cast<QPalette::ColorRole>(r);
            // NoRole is a value within the enum's range but stands for no color entry, so it is
            // neither checked nor counted.
            if (role == QPalette::NoRole)
                continue;
            // The message gives group and role as numbers, such as "0/14", because no name is at
            // hand in this loop.
            QVERIFY2(p.isBrushSet(g, role), (QByteArray::number(g) + "/" + QByteArray::number(r)).constData());
            ++set;
            const Qt::BrushStyle s = p.brush(g, role).style();
            if (s == Qt::SolidPattern)
                ++solid;
            else if (s == Qt::NoBrush)
                ++noBrush;
        }
    }
    // One is taken off for NoRole. A Qt version that adds a role needs a new table row and a new
    // kRoles.
    QCOMPARE(QPalette::NColorRoles - 1, kRoles);
    QCOMPARE(set, 3 * kRoles); // 63 from Qt 6.6 on, 60 before
    // All but the two placeholder entries are solid: 63 - 2 = 61 with Accent, 60 - 2 = 58 without.
    QCOMPARE(solid, 3 * kRoles - 2);
    QCOMPARE(noBrush, 2);
}

void TestPalette::paletteIsSetOnlyOnTheWindow()
{
    // Qt sets this attribute on a widget that was given a palette of its own. The children must
    // not have it, or they would keep their own colors when the window's palette changes.
    QVERIFY(m_window->testAttribute(Qt::WA_SetPalette));
    QVERIFY(!m_ui.centralwidget->testAttribute(Qt::WA_SetPalette));
    QVERIFY(!m_ui.comboBox->testAttribute(Qt::WA_SetPalette));
    QVERIFY(!m_ui.listWidget->testAttribute(Qt::WA_SetPalette));
    QVERIFY(!m_ui.helpButton->testAttribute(Qt::WA_SetPalette));
    // The children show the window's entries.
    QCOMPARE(m_ui.listWidget->palette().brush(QPalette::Active, QPalette::Highlight).color(),
             QColor(164, 184, 241, 255));
    QCOMPARE(m_ui.helpButton->palette().brush(QPalette::Disabled, QPalette::ButtonText).color(),
             QColor(154, 154, 154, 255));
}

// Repeats selected values as literals, so an error in table() does not go unnoticed by being used
// as the expectation too.
void TestPalette::spotChecks()
{
    const QPalette p = m_window->palette();
    QCOMPARE(p.brush(QPalette::Active, QPalette::Window).color(), QColor(213, 210, 201, 255));
    // The same color in hexadecimal notation: d5 is 213, d2 is 210 and c9 is 201.
    QCOMPARE(p.brush(QPalette::Active, QPalette::Window).color(), QColor(QStringLiteral("#d5d2c9")));
    QCOMPARE(p.brush(QPalette::Inactive, QPalette::Window).color(), QColor(246, 246, 246, 255));
    QCOMPARE(p.brush(QPalette::Disabled, QPalette::Base).color(), QColor(213, 210, 201, 255));
    QCOMPARE(p.brush(QPalette::Disabled, QPalette::Window).color(), QColor(213, 210, 201, 255));

    QCOMPARE(p.brush(QPalette::Active, QPalette::Link).color(), QColor(9, 79, 209, 255));
    // The link color differs between groups, so a lookup that fell back to the Active group would
    // show up here.
    QCOMPARE(p.brush(QPalette::Inactive, QPalette::Link).color(), QColor(0, 0, 255, 255));
    QCOMPARE(p.brush(QPalette::Disabled, QPalette::Link).color(), QColor(0, 0, 255, 255));
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        QCOMPARE(p.brush(g, QPalette::LinkVisited).color(), QColor(255, 0, 255, 255));

    QCOMPARE(p.brush(QPalette::Active, QPalette::PlaceholderText).style(), Qt::SolidPattern);
    QCOMPARE(p.brush(QPalette::Inactive, QPalette::PlaceholderText).style(), Qt::NoBrush);
    QCOMPARE(p.brush(QPalette::Disabled, QPalette::PlaceholderText).style(), Qt::NoBrush);
    // The color is the same in all three groups; only the style checked above sets the Active one
    // apart.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        QCOMPARE(p.brush(g, QPalette::PlaceholderText).color(), QColor(0, 0, 0, 255));

    // The translucent text roles.
    for (QPalette::ColorRole r : {QPalette::WindowText, QPalette::Text, QPalette::HighlightedText}) {
        // Active and Inactive share one opacity and Disabled is fainter. Comparing only red, green
        // and blue would miss this, as all of them are black.
        QCOMPARE(p.brush(QPalette::Active, r).color().alpha(), 216);
        QCOMPARE(p.brush(QPalette::Inactive, r).color().alpha(), 216);
        QCOMPARE(p.brush(QPalette::Disabled, r).color().alpha(), 193);
    }
}

void TestPalette::accent()
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    // These checks compile only where the enum has the role; in older versions the name does not
    // exist.
    const QPalette p = m_window->palette();
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        QVERIFY(p.isBrushSet(g, QPalette::Accent));
        QCOMPARE(p.brush(g, QPalette::Accent).color(), QColor(0, 36, 213, 255));
        QCOMPARE(p.brush(g, QPalette::Accent).style(), Qt::SolidPattern);
    }
#else
    // Qt before 6.6 has no Accent role: its three entries are not set, and the palette has the
    // 20 roles of the other rows only.
    QCOMPARE(int(QPalette::NColorRoles), int(QPalette::PlaceholderText) + 1);
#endif
}

void TestPalette::formPaletteIsNotTheSystemPalette()
{
    // The entries are the form's own, also where the application palette differs.
    QPalette app = QApplication::palette();
    // Window and Link are changed to colors the form does not use, so an inherited value cannot be
    // mistaken for the form's own.
    app.setColor(QPalette::All, QPalette::Window, Qt::red);
    app.setColor(QPalette::All, QPalette::Link, Qt::green);
    // Has to come before the window is created and set up, so that setupUi() runs with the altered
    // application palette in effect.
    QApplication::setPalette(app);
    // A local window is needed because init() built m_window while the application palette was
    // still unchanged.
    QMainWindow w;
    Ui_MainWindow ui{};
    ui.setupUi(&w);
    QCOMPARE(w.palette().color(QPalette::Active, QPalette::Window), QColor(213, 210, 201, 255));
    QCOMPARE(w.palette().color(QPalette::Inactive, QPalette::Link), QColor(0, 0, 255, 255));
    // The child takes its color from the window's palette, not from the application's red.
    QCOMPARE(ui.listWidget->palette().color(QPalette::Active, QPalette::Window), QColor(213, 210, 201, 255));
    // The application palette is shared by the whole process, so the red and green are taken back
    // here.
    QApplication::setPalette(QPalette());
}

QTEST_MAIN(TestPalette)
#include "tst_palette.moc"
