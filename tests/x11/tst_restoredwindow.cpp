// The window that the built program restores from a hand-edited settings file, under a real X
// server (xvfb-run, no window manager, so a window's X geometry is the one the program gave it).
#include "program/buildconfig.h"
#include "ui/placement.h"
#include "xwindow.h"

#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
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
    void storedGeometry_boundedOnScreenAndInStore_data();
    void storedGeometry_boundedOnScreenAndInStore();
};

void TestRestoredWindow::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    if (!has_xwininfo())
        QSKIP("xwininfo (x11-utils) is not installed");
}

void TestRestoredWindow::storedGeometry_boundedOnScreenAndInStore_data()
{
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("expectedPosition");
    QTest::addColumn<bool>("sizeBeyondScreen");

    const int largest = std::numeric_limits<int>::max();
    QTest::newRow("size 32767 both ways") << QPoint(0, 0) << QSize(32767, 32767) << QPoint(0, 0) << true;
    QTest::newRow("size of int's largest") << QPoint(0, 0) << QSize(largest, largest) << QPoint(0, 0) << true;
    QTest::newRow("position of int's largest") << QPoint(largest, largest) << QSize(300, 350)
                                               << QPoint(vantrel::POSITION_MAX, vantrel::POSITION_MAX) << false;
}

void TestRestoredWindow::storedGeometry_boundedOnScreenAndInStore()
{
    QFETCH(QPoint, position);
    QFETCH(QSize, size);
    QFETCH(QPoint, expectedPosition);
    QFETCH(bool, sizeBeyondScreen);
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    const QSize expectedSize = sizeBeyondScreen ? screen : size;

    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString file = home.filePath(QStringLiteral(".config/") + QString::fromUtf8(vantrel::build::AUTHOR)
                                       + QStringLiteral("/Vantrel.conf"));
    {
        QSettings store(file, QSettings::IniFormat);
        store.setValue(QStringLiteral("General/ShowHelp"), false);
        store.setValue(POSITION, position);
        store.setValue(SIZE, size);
    }

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(home.path());
    program.start(QStringLiteral(VANTREL_EXECUTABLE), QStringList());
    QVERIFY(program.waitForStarted());

    QTRY_VERIFY_WITH_TIMEOUT(xwindow(MAIN_TITLE).viewable, 15000);
    QCOMPARE(xwindow(MAIN_TITLE).geometry.size(), expectedSize);
    if (!sizeBeyondScreen)
        QCOMPARE(program.state(), QProcess::Running);
    else
        QCOMPARE(xwindow(MAIN_TITLE).geometry.topLeft(), expectedPosition);
    // Written back by the constructor, so that the next start restores sane values.
    QTRY_COMPARE_WITH_TIMEOUT(QSettings(file, QSettings::IniFormat).value(SIZE).toSize(), expectedSize, 5000);
    QCOMPARE(QSettings(file, QSettings::IniFormat).value(POSITION).toPoint(), expectedPosition);

    ::kill(pid_t(program.processId()), SIGINT);
    QVERIFY(program.waitForFinished(5000));
    QCOMPARE(program.exitCode(), 1);
    QVERIFY(program.readAllStandardError().contains("*** User break"));
}

QTEST_MAIN(TestRestoredWindow)
#include "tst_restoredwindow.moc"
