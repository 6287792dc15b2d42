// The settings store through the real MainWindow. The store lies in the test's own settings
// folder. A separate QSettings reads it: within one process it sees the window's writes at once,
// so an emptied store shows whether an operation wrote anything.
#include "modalcatcher.h"
#include "openwindows.h"
#include "testprogram.h"
#include "ui/mainwindow.h"
#include "ui/placement.h"
#include "ui/simpledialog.h"
#include "xzfixture.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QSettings>
#include <QStyledItemDelegate>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

using vantrel::MainWindow;

namespace {

// Spelled out as literals, so that renaming a key in the window's code fails here instead of
// silently dropping what users have stored.
const QString SHOW_HELP = QStringLiteral("General/ShowHelp");
const QString HISTORY = QStringLiteral("General/ComboBoxItems");
const QString LETTERS = QStringLiteral("General/LineEdit");
const QString FONT = QStringLiteral("General/fontString");
const QString POSITION = QStringLiteral("MainWindow/Position");
const QString SIZE = QStringLiteral("MainWindow/Size");
const QStringList ALL_KEYS{SHOW_HELP, HISTORY, LETTERS, FONT, POSITION, SIZE};

// The size of a window that finds none stored. A layout whose minimum grew beyond it would break
// each test that compares with it.
const QSize DEFAULT_SIZE(264, 313);

// Sorted, so that the comparison with sorted_all_keys() does not depend on the order in which the
// keys were written. Since whole lists are compared, a surplus key fails just as a missing one
// does.
QStringList stored_keys()
{
    QStringList keys = QSettings().allKeys();
    keys.sort();
    return keys;
}

QStringList sorted_all_keys()
{
    QStringList keys = ALL_KEYS;
    keys.sort();
    return keys;
}

// Call it before building the MainWindow, whose constructor reads the store. Keys not named in the
// map stay absent, so the window takes its defaults for them.
void plant(const QVariantMap &values)
{
    QSettings store;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        store.setValue(it.key(), it.value());
}

// A store that a restored window filled: every key present, of its own type, holding the window's state.
void verify_store_holds_window(const MainWindow &w)
{
    // A failing QCOMPARE returns from this helper only; the calling test goes on to its next line,
    // though it is already marked as failed.
    const QSettings store;
    QCOMPARE(stored_keys(), sorted_all_keys());
    // The type is compared before the value because QVariant converts: a stored string "true"
    // would pass toBool() and look right by its value alone.
    QCOMPARE(store.value(SHOW_HELP).metaType(), QMetaType::fromType<bool>());
    QCOMPARE(store.value(SHOW_HELP).toBool(), w.show_first_help);
    QCOMPARE(store.value(HISTORY).metaType(), QMetaType::fromType<QStringList>());
    QCOMPARE(store.value(HISTORY).toStringList(), w.allItems());
    QCOMPARE(store.value(LETTERS).metaType(), QMetaType::fromType<QString>());
    QCOMPARE(store.value(LETTERS).toString(), w.lineEdit->text());
    QCOMPARE(store.value(FONT).metaType(), QMetaType::fromType<QString>());
    QCOMPARE(store.value(FONT).toString(), w.font.toString());
    QCOMPARE(store.value(POSITION).metaType(), QMetaType::fromType<QPoint>());
    // pos() counts the window frame in and is the counterpart of move(); size() leaves the frame
    // out and is the counterpart of resize(). Storing geometry() instead could shift the window by
    // its frame at each start.
    QCOMPARE(store.value(POSITION).toPoint(), w.pos());
    QCOMPARE(store.value(SIZE).metaType(), QMetaType::fromType<QSize>());
    QCOMPARE(store.value(SIZE).toSize(), w.size());
}

// Counts the item measurements of the view it is set on.
class CountingDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        ++measured;
        return QStyledItemDelegate::sizeHint(option, index);
    }
    // Mutable because sizeHint() is const and still has to count.
    mutable int measured = 0;
};

// Word i depends on its index alone, so a shorter list is a prefix of a longer one with the same
// distinct. numbered_words(150, 40) runs w0 to w39 three times and then w0 to w29; its first 99
// entries equal numbered_words(99, 40). distinct must not be 0, as it is the divisor.
QStringList numbered_words(int count, int distinct)
{
    QStringList words;
    for (int i = 0; i < count; ++i)
        words << QStringLiteral("w%1").arg(i % distinct);
    return words;
}

} // namespace

class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void firstStart_defaultsWrittenAtOnce();
    void roundTrip_data();
    void roundTrip();
    void badInput_windowBuiltAndNextWriteValid_data();
    void badInput_windowBuiltAndNextWriteValid();
    void restoredGeometry_withinScreensAndWrittenBack_data();
    void restoredGeometry_withinScreensAndWrittenBack();
    void longHistory_windowWidthNotFollowingIt_data();
    void longHistory_windowWidthNotFollowingIt();
    void clearHistory_writesAtOnce();
    void quitApp_writesOnlyWhileWritePreferences_data();
    void quitApp_writesOnlyWhileWritePreferences();
    void typingMovingResizing_writeNothing();
    void setToDefaults_no_changesAndWritesNothing();
    void setToDefaults_yes_storesDefaultsAndCentres();

private:
    // Holds the dictionary and the log for the whole run; the folder is removed along with the
    // test object.
    QTemporaryDir m_dir;
    QString m_dict;
    QString m_log;
    // The platform's font, the yardstick for each check of a default font.
    QFont m_defaultFont;
};

void TestSettings::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_dict = m_dir.filePath(QStringLiteral("list.txt.xz"));
    m_log = m_dir.filePath(QStringLiteral("Vantrel.log"));
    // Each line is the sorted letters, a colon and the words made of them: "stop" sorts to "opst".
    QVERIFY(write_xz_file(m_dict, "opst:stop pots tops\neno:one eon\n"));
    // Has to be read before the first MainWindow exists, because a window's constructor replaces
    // the application font.
    m_defaultFont = QApplication::font();
}

// Runs before each test and each data row. Every one of them therefore begins as a first start,
// with an empty store and no log, and plants what it needs.
void TestSettings::init()
{
    // Without this, a log left by an earlier test would spoil the check that a first start logs
    // nothing.
    QFile::remove(m_log);
    init_test_program(m_dict, m_log);
    clear_test_settings();
    // The constructor makes the stored font the application font, and QFont() follows that.
    QApplication::setFont(m_defaultFont);
}

void TestSettings::cleanup()
{
    // Also runs after a failed test, so a message box left open is reported with the row that
    // caused it and not with a later one.
    verify_no_modal_window_open();
}

void TestSettings::firstStart_defaultsWrittenAtOnce()
{
    MainWindow w;
    QVERIFY(w.show_first_help);
    QCOMPARE(w.allItems(), QStringList());
    QCOMPARE(w.lineEdit->text(), QString());
    QCOMPARE(w.font.toString(), m_defaultFont.toString());
    QCOMPARE(w.pos(), QPoint(100, 100));
    QCOMPARE(w.size(), DEFAULT_SIZE);

    // Written by the constructor, before the window was ever shown.
    verify_store_holds_window(w);
    // Finding no settings is a normal start and must not be logged as an error.
    QVERIFY(!QFile::exists(m_log));
}

void TestSettings::roundTrip_data()
{
    QTest::addColumn<QStringList>("history");
    QTest::addColumn<QString>("letters");
    // "abc" is not the top item "stop", so a window that refilled the letters field from its
    // history would fail this row.
    QTest::newRow("history top first, letters differing from the top item")
        << QStringList{QStringLiteral("stop"), QStringLiteral("eno"), QStringLiteral("listen")}
        << QStringLiteral("abc");
    QTest::newRow("one item") << QStringList{QStringLiteral("stop")} << QStringLiteral("stop");
    QTest::newRow("empty history") << QStringList() << QStringLiteral("eno");
}

void TestSettings::roundTrip()
{
    QFETCH(QStringList, history);
    QFETCH(QString, letters);
    // Font, position, size and help flag all differ from the defaults, so a value that was not
    // restored cannot pass by chance.
    const QFont userFont(QStringLiteral("Serif"), 17, QFont::Bold, true);
    const QPoint position(120, 140);
    const QSize size(300, 350);
    {
        // The block ends the first window before the second is built; only the store can carry the
        // state across.
        MainWindow first;
        first.comboBox->addItems(history);
        first.lineEdit->setText(letters);
        // Sets the member that write_settings() stores; the application font is not touched by
        // this assignment.
        first.font = userFont;
        first.move(position);
        first.resize(size);
        first.show_first_help = false;
        first.write_settings();
        verify_store_holds_window(first);
    }
    QCOMPARE(QSettings().value(HISTORY).toStringList(), history);

    // Puts the platform's font back, so that the user's font found further down can only have come
    // from the second window's constructor.
    QApplication::setFont(m_defaultFont);
    MainWindow second;
    QCOMPARE(second.allItems(), history);
    // For the empty history both sides are empty strings: value(0) on an empty list and
    // itemText(0) on an empty box give no error.
    QCOMPARE(second.comboBox->itemText(0), history.value(0));
    QCOMPARE(second.lineEdit->text(), letters);
    QCOMPARE(second.font.toString(), userFont.toString());
    QCOMPARE(QApplication::font().toString(), userFont.toString());
    QCOMPARE(second.pos(), position);
    QCOMPARE(second.size(), size);
    QVERIFY(!second.show_first_help);
}

// An invalid QVariant in the last two columns means that the row makes no demand on that value.
void TestSettings::badInput_windowBuiltAndNextWriteValid_data()
{
    QTest::addColumn<QVariantMap>("planted");
    QTest::addColumn<bool>("defaultFont");
    QTest::addColumn<QVariant>("position"); // checked when valid
    QTest::addColumn<QVariant>("history");  // checked when valid

    // What each key turns into is left open here. The row demands that the constructor copes, and
    // that the store then holds proper types under all keys again.
    QTest::newRow("values of the wrong type")
        << QVariantMap{{SHOW_HELP, QPoint(1, 2)},
                       {HISTORY, QSize(3, 4)},
                       {LETTERS, QStringList{QStringLiteral("a"), QStringLiteral("b")}},
                       {FONT, 12.5},
                       {POSITION, QStringLiteral("far away")},
                       {SIZE, QStringList{QStringLiteral("wide")}}}
        << false << QVariant() << QVariant();
    QTest::newRow("fontString no font description")
        << QVariantMap{{FONT, QStringLiteral("no,such,font,description")}} << true << QVariant() << QVariant();
    QTest::newRow("fontString empty") << QVariantMap{{FONT, QString()}} << true << QVariant() << QVariant();
    // Restoring adds the first 100 (the history's bound), duplicates and all; the search then
    // makes room for the next entry.
    QTest::newRow("history of 150 items with duplicates")
        << QVariantMap{{HISTORY, numbered_words(150, 40)}} << true << QVariant() << QVariant(numbered_words(99, 40));
    // Lying outside the screens is no reason to move the window; the only bound on a position is
    // POSITION_MAX either way, which the geometry test below covers.
    QTest::newRow("position on no screen, applied as stored")
        << QVariantMap{{POSITION, QPoint(-5000, 20000)}} << true << QVariant(QPoint(-5000, 20000)) << QVariant();
}

void TestSettings::badInput_windowBuiltAndNextWriteValid()
{
    QFETCH(QVariantMap, planted);
    QFETCH(bool, defaultFont);
    QFETCH(QVariant, position);
    QFETCH(QVariant, history);
    // Has to come before the window, as the constructor both reads the planted values and writes
    // the store again.
    plant(planted);

    MainWindow w;
    if (defaultFont) {
        QCOMPARE(w.font.toString(), m_defaultFont.toString());
        // The constructor's write already replaced a bad description.
        QCOMPARE(QSettings().value(FONT).toString(), m_defaultFont.toString());
    }
    if (position.isValid())
        QCOMPARE(w.pos(), position.toPoint());
    // For the 150 planted items this expects 99: w0 to w39 twice and then w0 to w18. Duplicates
    // are neither merged nor moved.
    if (history.isValid())
        QCOMPARE(w.allItems(), history.toStringList());
    // QComboBox ignores inserts once maxCount() is reached, so the restored list must stay within
    // it.
    QVERIFY(w.comboBox->count() <= w.comboBox->maxCount());

    // A second write, from the window's own state: it shows that no planted value lives on in a
    // member and gets back into the store.
    w.write_settings();
    verify_store_holds_window(w);
}

void TestSettings::restoredGeometry_withinScreensAndWrittenBack_data()
{
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("expectedPosition");
    QTest::addColumn<bool>("sizeBeyondScreens");

    // At these ends plain int arithmetic no longer works: largest plus a width of 300 does not fit
    // an int, nor does smallest negated. A bound worked out through such a sum would go wrong on
    // these rows.
    const int largest = std::numeric_limits<int>::max();
    const int smallest = std::numeric_limits<int>::min();
    // The size is cut without regard to the position. On a desktop that starts at 0,0 the window
    // then fills the whole size but still begins at 10,20, so it reaches 10 and 20 pixels past the
    // far edges.
    QTest::newRow("size 32767 both ways") << QPoint(10, 20) << QSize(32767, 32767) << QPoint(10, 20) << true;
    QTest::newRow("size of int's largest") << QPoint(10, 20) << QSize(largest, largest) << QPoint(10, 20) << true;
    QTest::newRow("position of int's largest")
        << QPoint(largest, largest) << QSize(300, 350) << QPoint(vantrel::POSITION_MAX, vantrel::POSITION_MAX) << false;
    QTest::newRow("position of int's smallest, size of int's largest")
        << QPoint(smallest, smallest) << QSize(largest, largest)
        << QPoint(-vantrel::POSITION_MAX, -vantrel::POSITION_MAX) << true;
}

void TestSettings::restoredGeometry_withinScreensAndWrittenBack()
{
    QFETCH(QPoint, position);
    QFETCH(QSize, size);
    QFETCH(QPoint, expectedPosition);
    QFETCH(bool, sizeBeyondScreens);
    plant({{POSITION, position}, {SIZE, size}});

    MainWindow w;
    // The virtual geometry spans all screens together, so a window stretched over two monitors
    // keeps its stored size.
    const QSize screens = QGuiApplication::primaryScreen()->availableVirtualGeometry().size();
    // A size that fits, such as 300 by 350, must come back unchanged; only a larger one is
    // replaced by that of the screens.
    QCOMPARE(w.size(), sizeBeyondScreens ? screens : size);
    QCOMPARE(w.pos(), expectedPosition);
    // The constructor wrote the bounded values back, so the next start does not meet the old ones.
    verify_store_holds_window(w);

    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Showing the window can make the platform adjust it. Writing again afterwards checks that the
    // bounded size survives this and is what the next start will read.
    w.write_settings();
    verify_store_holds_window(w);
    QCOMPARE(QSettings().value(SIZE).toSize(), sizeBeyondScreens ? screens : size);
}

void TestSettings::longHistory_windowWidthNotFollowingIt_data()
{
    QTest::addColumn<bool>("entered");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("length");
    // This row goes the user's way, through typing and a second window; count only tells that one
    // entry results, as the entered branch does not read it.
    QTest::newRow("6000 letters entered with Return, then a restart") << true << 1 << 6000;
    QTest::newRow("100 stored entries of 32767 letters") << false << 100 << 32767;
}

void TestSettings::longHistory_windowWidthNotFollowingIt()
{
    QFETCH(bool, entered);
    QFETCH(int, count);
    QFETCH(int, length);
    QSize emptyComboMinimum;
    QSize emptyComboHint;
    QSize emptyWindowMinimum;
    {
        // The reference is measured and not written as numbers, because size hints vary with style
        // and font. The store is still empty here, so this window has no history. Its constructor
        // writes the defaults, and the planting below then replaces the history alone.
        const MainWindow empty;
        emptyComboMinimum = empty.comboBox->minimumSizeHint();
        emptyComboHint = empty.comboBox->sizeHint();
        emptyWindowMinimum = empty.minimumSizeHint();
    }

    if (entered) {
        MainWindow first;
        first.show();
        QVERIFY(QTest::qWaitForWindowExposed(&first));
        first.lineEdit->setText(QString(length, u'a'));
        // Return is what moves the typed letters into the history; setText() alone adds no entry.
        QTest::keyClick(first.lineEdit, Qt::Key_Return);
        QCOMPARE(first.allItems(), QStringList{QString(length, u'a')});
        // The entry must not widen the window already open either, or the write below would store
        // the wider size.
        QCOMPARE(first.size(), DEFAULT_SIZE);
        first.write_settings();
    } else {
        QStringList history;
        // Entry 0 is all "a", entry 25 all "z" and entry 26 all "a" again, so the letter stays
        // within the alphabet for all 100 entries.
        for (int i = 0; i < count; ++i)
            history << QString(length, QChar(u'a' + i % 26));
        plant({{HISTORY, history}});
    }

    MainWindow w;
    // Makes sure that the long entry really arrived; with an empty history the size checks below
    // would pass without proving anything.
    QCOMPARE(w.allItems().value(0).size(), length);
    // Nothing that sizes the window depends on the entries' length (nor is measured from them).
    QCOMPARE(w.comboBox->minimumSizeHint(), emptyComboMinimum);
    QCOMPARE(w.comboBox->sizeHint(), emptyComboHint);
    QCOMPARE(w.minimumSizeHint(), emptyWindowMinimum);
    // The start-up's style change makes the drop-down list lay out its items: it measures one
    // item for all, not the text of every entry.
    auto *delegate = new CountingDelegate(w.comboBox);
    // The view does not take ownership of a delegate; the combo box given as its parent deletes
    // it.
    w.comboBox->view()->setItemDelegate(delegate);
    QEvent styleChange(QEvent::StyleChange);
    // sendEvent() handles the event before it returns, so the count can be read straight away, and
    // the event may live on the stack.
    QApplication::sendEvent(w.comboBox->view(), &styleChange);
    // Measuring each entry would give up to 100 here and lay out millions of letters at start-up.
    QVERIFY2(delegate->measured <= 1, qPrintable(QString::number(delegate->measured)));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.size(), DEFAULT_SIZE);
    w.write_settings();
    verify_store_holds_window(w);
    QCOMPARE(QSettings().value(SIZE).toSize(), DEFAULT_SIZE);
}

void TestSettings::clearHistory_writesAtOnce()
{
    plant({{HISTORY, QStringList{QStringLiteral("stop"), QStringLiteral("eno")}}, {LETTERS, QStringLiteral("abc")}});
    MainWindow w;
    w.writePreferences = false; // governs quitting only
    // The constructor has filled the store already. Emptying it now means that whatever is found
    // afterwards was written by clear_history().
    clear_test_settings();
    w.clear_history();
    QCOMPARE(w.comboBox->count(), 0);
    // All keys are expected back, not just the history: clearing stores the window's whole state.
    verify_store_holds_window(w);
    QCOMPARE(QSettings().value(HISTORY).toStringList(), QStringList());
}

void TestSettings::quitApp_writesOnlyWhileWritePreferences_data()
{
    QTest::addColumn<bool>("writePreferences");
    QTest::newRow("writePreferences true: the store is written") << true;
    QTest::newRow("writePreferences false: nothing written") << false;
}

void TestSettings::quitApp_writesOnlyWhileWritePreferences()
{
    QFETCH(bool, writePreferences);
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Opens a second window, to check at the end that quitting takes the help down as well.
    w.help();
    QTRY_VERIFY(w.help_dialog->isVisible());
    w.lineEdit->setText(QStringLiteral("stop"));
    w.writePreferences = writePreferences;
    // Emptied as the last step before quitting, so that the writes of the constructor and of
    // showing the window are not taken for the one under test.
    clear_test_settings();

    w.quit_app();
    if (writePreferences) {
        verify_store_holds_window(w);
        QCOMPARE(QSettings().value(LETTERS).toString(), QStringLiteral("stop"));
    } else {
        QCOMPARE(stored_keys(), QStringList());
    }
    // Both windows must be gone in both rows; writePreferences decides about the store and nothing
    // else.
    QVERIFY(!w.help_dialog->isVisible());
    QVERIFY(!w.isVisible());
}

void TestSettings::typingMovingResizing_writeNothing()
{
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Comes after the window is up, so only what the typing, moving and resizing below write could
    // show.
    clear_test_settings();

    QTest::keyClicks(w.lineEdit, QStringLiteral("stop"));
    QTest::keyClick(w.lineEdit, Qt::Key_Return);
    // Proves that the keys had their effect: the history did change, and still nothing may be
    // stored.
    QCOMPARE(w.allItems(), QStringList{QStringLiteral("stop")});
    w.move(150, 160);
    w.resize(320, 330);
    QTest::qWait(50); // let a delayed write, if any, happen
    QCOMPARE(stored_keys(), QStringList());
}

void TestSettings::setToDefaults_no_changesAndWritesNothing()
{
    const QStringList history{QStringLiteral("stop"), QStringLiteral("eno")};
    // Each planted value differs from its default, so a reset carried out in spite of the answer
    // No would show in the checks below. The font is left out and stays the default.
    plant({{SHOW_HELP, false},
           {HISTORY, history},
           {LETTERS, QStringLiteral("abc")},
           {POSITION, QPoint(50, 60)},
           {SIZE, QSize(300, 350)}});
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The platform may report the move some time after the window is exposed, hence the retry.
    QTRY_COMPARE(w.pos(), QPoint(50, 60));
    clear_test_settings();

    // The catcher must exist before the call: set_to_defaults() does not return until its message
    // box has been answered, here with No.
    ModalCatcher catcher({QMessageBox::No});
    w.set_to_defaults();
    QCOMPARE(catcher.boxes.size(), 1);
    QCOMPARE(catcher.boxes.at(0).title, QStringLiteral("Vantrel"));
    QCOMPARE(catcher.boxes.at(0).text,
             QStringLiteral("Do you want to change all Vantrel settings to their factory default values?"));
    QCOMPARE(catcher.boxes.at(0).icon, QMessageBox::Question);
    QCOMPARE(catcher.boxes.at(0).buttons, QMessageBox::Yes | QMessageBox::No);

    QCOMPARE(stored_keys(), QStringList());
    // Gives a move still under way time to arrive before the position is compared.
    QTest::qWait(20);
    QCOMPARE(w.pos(), QPoint(50, 60));
    QCOMPARE(w.size(), QSize(300, 350));
    QCOMPARE(w.allItems(), history);
    QCOMPARE(w.lineEdit->text(), QStringLiteral("abc"));
    QVERIFY(!w.show_first_help);
}

void TestSettings::setToDefaults_yes_storesDefaultsAndCentres()
{
    plant({{SHOW_HELP, false},
           {HISTORY, QStringList{QStringLiteral("stop"), QStringLiteral("eno")}},
           {LETTERS, QStringLiteral("abc")},
           {FONT, QFont(QStringLiteral("Serif"), 17).toString()},
           {POSITION, QPoint(50, 60)},
           {SIZE, QSize(300, 350)}});
    // The stored font becomes the application font; the reset must still store the platform's.
    MainWindow w;
    // Makes sure the stored font did take over the application; otherwise the check for the
    // platform's font below would prove nothing.
    QCOMPARE(QApplication::font().pointSize(), 17);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTRY_COMPARE(w.pos(), QPoint(50, 60));
    // The font on screen: the application font and the font dialog's style sheet (a small font,
    // so that the window's minimum size stays below the default size).
    w.preview_font(QFont(QStringLiteral("Serif"), 8));
    // Remembered after the preview, to show at the end that the reset left it alone.
    const QString styleSheet = w.styleSheet();
    QVERIFY(!styleSheet.isEmpty());
    const QString appFont = QApplication::font().toString();
    w.writePreferences = false; // governs quitting only
    clear_test_settings();

    // While the defaults are read (emptying the letters field runs the search), the window holds
    // no store but the user's: none at a device or shared path that a write could replace.
    const QString userStore = QSettings().fileName();
    // Filled whenever the letters change. The field holds "abc" and the reset empties it, so there
    // is at least one entry; had the signal not fired, the empty list would fail the comparison.
    QStringList storesDuringReset;
    connect(w.lineEdit, &QLineEdit::textChanged, this,
            [&w, &storesDuringReset] { storesDuringReset << w.settings->fileName(); });
    ModalCatcher catcher({QMessageBox::Yes});
    w.set_to_defaults();
    QCOMPARE(catcher.boxes.size(), 1);
    // The text may change more than once during the reset; what counts is that no second store
    // name turns up.
    storesDuringReset.removeDuplicates();
    QCOMPARE(storesDuringReset, QStringList{userStore});
    QCOMPARE(w.settings->fileName(), userStore);

    QVERIFY(w.show_first_help);
    QCOMPARE(w.allItems(), QStringList());
    QCOMPARE(w.lineEdit->text(), QString());
    // The search has run on the emptied field, so no words of the old letters are left in the
    // list.
    QCOMPARE(w.listWidget->item(0)->text(), QStringLiteral("[nothing found]"));
    QCOMPARE(w.font.toString(), m_defaultFont.toString());
    QCOMPARE(w.size(), DEFAULT_SIZE);
    // Worked out for the default size, not the 300 by 350 from before: centring must follow the
    // resize, or the window would end up off the middle.
    const QPoint centred = vantrel::center_position(w.screen()->availableGeometry(), DEFAULT_SIZE);
    QTRY_COMPARE(w.pos(), centred);
    QVERIFY(w.isVisible() && !w.isMinimized());

    verify_store_holds_window(w);

    // The reset changes the stored font and the window's font member, but not the font on screen.
    // The platform's font takes over at the next start, when the constructor applies the stored
    // one.
    QCOMPARE(w.styleSheet(), styleSheet);
    QCOMPARE(QApplication::font().toString(), appFont);
}

// Widgets need a full QApplication, so this test uses the variant with a GUI.
QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
