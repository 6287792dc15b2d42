// The window that the built program restores from a hand-edited settings file (sizes and
// positions no screen can show, a history of very long entries), under a real X server
// (xvfb-run, no window manager, so a window's X geometry is the one the program gave it).
#include "childprogram.h"
#include "ui/placement.h"
#include "xwindow.h"

#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <climits>
#include <limits>

namespace {

const QString MAIN_TITLE = QStringLiteral("Vantrel v6.3");
const QString POSITION = QStringLiteral("MainWindow/Position");
const QString SIZE = QStringLiteral("MainWindow/Size");

} // namespace

class TestRestoredWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void storedState_windowBoundedOnScreenAndInStore_data();
    void storedState_windowBoundedOnScreenAndInStore();
};

void TestRestoredWindow::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    if (!has_xwininfo())
        QSKIP("xwininfo (x11-utils) is not installed");
}

void TestRestoredWindow::storedState_windowBoundedOnScreenAndInStore_data()
{
    QTest::addColumn<QVariantMap>("planted");
    QTest::addColumn<QSize>("expectedSize");
    QTest::addColumn<QPoint>("expectedPosition");

    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    const int largest = std::numeric_limits<int>::max();
    QTest::newRow("size 32767 both ways") << QVariantMap{{POSITION, QPoint(0, 0)}, {SIZE, QSize(32767, 32767)}}
                                          << screen << QPoint(0, 0);
    QTest::newRow("size of int's largest") << QVariantMap{{POSITION, QPoint(0, 0)}, {SIZE, QSize(largest, largest)}}
                                           << screen << QPoint(0, 0);
    QTest::newRow("position of int's largest")
        << QVariantMap{{POSITION, QPoint(largest, largest)}, {SIZE, QSize(300, 350)}} << QSize(300, 350)
        << QPoint(vantrel::POSITION_MAX, vantrel::POSITION_MAX);
    QStringList history;
    for (int i = 0; i < 100; ++i)
        history << QString(32767, QChar(u'a' + i % 26));
    QTest::newRow("100 history entries of 32767 letters")
        << QVariantMap{{QStringLiteral("General/ComboBoxItems"), history}} << QSize(264, 313) << QPoint(100, 100);
}

void TestRestoredWindow::storedState_windowBoundedOnScreenAndInStore()
{
    QFETCH(QVariantMap, planted);
    QFETCH(QSize, expectedSize);
    QFETCH(QPoint, expectedPosition);

    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString file = settings_file_in_home(home.path());
    {
        QSettings store(file, QSettings::IniFormat);
        store.setValue(QStringLiteral("General/ShowHelp"), false);
        for (auto it = planted.cbegin(); it != planted.cend(); ++it)
            store.setValue(it.key(), it.value());
    }

    QProcess program;
    start_in_home(program, home.path());

    QTRY_VERIFY_WITH_TIMEOUT(xwindow(MAIN_TITLE).viewable, 15000);
    const XWindow window = xwindow(MAIN_TITLE);
    QCOMPARE(window.geometry.size(), expectedSize);
    // The X server keeps 16-bit coordinates: only a position that fits is compared there.
    if (expectedPosition.x() <= SHRT_MAX)
        QCOMPARE(window.geometry.topLeft(), expectedPosition);
    QCOMPARE(program.state(), QProcess::Running);
    // Written back by the constructor (the font is a key that only the program writes), so that
    // the next start restores sane values.
    QTRY_VERIFY_WITH_TIMEOUT(QSettings(file, QSettings::IniFormat).contains(QStringLiteral("General/fontString")),
                             5000);
    const QSettings stored(file, QSettings::IniFormat);
    QCOMPARE(stored.value(SIZE).toSize(), expectedSize);
    QCOMPARE(stored.value(POSITION).toPoint(), expectedPosition);

    QVERIFY(interrupted_by_user(program));
}

QTEST_MAIN(TestRestoredWindow)
#include "tst_restoredwindow.moc"
