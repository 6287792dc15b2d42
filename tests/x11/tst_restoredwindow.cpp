// The window that the built program restores from a hand-edited settings file (sizes and
// positions no screen can show, a history of very long entries), and the window state it stores
// when the user quits by closing the window, under a real X server (xvfb-run, no window manager,
// so a window's X geometry is the one the program gave it, and the test itself sends the close
// request and moves the window).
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
    void closingTheWindow_quitsAndStoresTheSession();

private:
    // Starts the built program in `home` with ShowHelp false and `planted` in its settings file;
    // returns once its window is up and it has written the store back (the font is a key that
    // only the program writes).
    void startWithPlanted(QProcess &program, const QString &home, const QVariantMap &planted);
};

void TestRestoredWindow::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    if (!has_xwininfo())
        QSKIP("xwininfo (x11-utils) is not installed");
}

void TestRestoredWindow::startWithPlanted(QProcess &program, const QString &home, const QVariantMap &planted)
{
    const QString file = settings_file_in_home(home);
    {
        QSettings store(file, QSettings::IniFormat);
        store.setValue(QStringLiteral("General/ShowHelp"), false);
        for (auto it = planted.cbegin(); it != planted.cend(); ++it)
            store.setValue(it.key(), it.value());
    }
    start_in_home(program, home);
    QTRY_VERIFY_WITH_TIMEOUT(xwindow(MAIN_TITLE).viewable, 15000);
    QTRY_VERIFY_WITH_TIMEOUT(QSettings(file, QSettings::IniFormat).contains(QStringLiteral("General/fontString")), 5000);
}

void TestRestoredWindow::storedState_windowBoundedOnScreenAndInStore_data()
{
    QTest::addColumn<QVariantMap>("planted");
    QTest::addColumn<QSize>("expectedSize");
    QTest::addColumn<QPoint>("expectedPosition");

    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    const int largest = std::numeric_limits<int>::max();
    QTest::newRow("size 32767 both ways")
        << QVariantMap{{POSITION, QPoint(0, 0)}, {SIZE, QSize(32767, 32767)}} << screen << QPoint(0, 0);
    QTest::newRow("size of int's largest")
        << QVariantMap{{POSITION, QPoint(0, 0)}, {SIZE, QSize(largest, largest)}} << screen << QPoint(0, 0);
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
    QProcess program;
    startWithPlanted(program, home.path(), planted);
    if (QTest::currentTestFailed())
        return;

    const XWindow window = xwindow(MAIN_TITLE);
    QCOMPARE(window.geometry.size(), expectedSize);
    // The X server keeps 16-bit coordinates: only a position that fits is compared there.
    if (expectedPosition.x() <= SHRT_MAX)
        QCOMPARE(window.geometry.topLeft(), expectedPosition);
    QCOMPARE(program.state(), QProcess::Running);
    // Written back by the constructor, so that the next start restores sane values.
    const QSettings stored(settings_file_in_home(home.path()), QSettings::IniFormat);
    QCOMPARE(stored.value(SIZE).toSize(), expectedSize);
    QCOMPARE(stored.value(POSITION).toPoint(), expectedPosition);

    QVERIFY(interrupted_by_user(program));
}

void TestRestoredWindow::closingTheWindow_quitsAndStoresTheSession()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString file = settings_file_in_home(home.path());
    QProcess program;
    startWithPlanted(program, home.path(), {{POSITION, QPoint(100, 100)}});
    if (QTest::currentTestFailed())
        return;

    // Moved during the session: only the write on quitting can store it.
    const quint32 id = xwindow(MAIN_TITLE).id;
    const QPoint moved(333, 222);
    QVERIFY(move_xwindow(id, moved));
    QTRY_COMPARE(xwindow(MAIN_TITLE).geometry.topLeft(), moved);
    QCOMPARE(QSettings(file, QSettings::IniFormat).value(POSITION).toPoint(), QPoint(100, 100));

    QVERIFY(close_xwindow(id));
    QVERIFY(program.waitForFinished(10000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QCOMPARE(QSettings(file, QSettings::IniFormat).value(POSITION).toPoint(), moved);
}

QTEST_MAIN(TestRestoredWindow)
#include "tst_restoredwindow.moc"
