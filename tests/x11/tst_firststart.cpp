// The first start of the built program under a real X server (xvfb-run, no window manager, so
// a window's X geometry is the one the program gave it): the help opens beside the centred
// window and is not shown again at the next start.
#include "childprogram.h"
#include "ui/placement.h"
#include "xwindow.h"

#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString MAIN_TITLE = QStringLiteral("Vantrel v6.3");
const QString HELP_TITLE = QStringLiteral("Vantrel Help");

} // namespace

class TestFirstStart : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void firstStart_helpBesideCentredWindow_notAgainNextStart();

private:
    QVariant storedShowHelp() const;

    QTemporaryDir m_dir;
};

void TestFirstStart::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QVERIFY(m_dir.isValid());
    if (!has_xwininfo())
        QSKIP("xwininfo (x11-utils) is not installed");
}

QVariant TestFirstStart::storedShowHelp() const
{
    const QSettings stored(settings_file_in_home(m_dir.path()), QSettings::IniFormat);
    return stored.value(QStringLiteral("General/ShowHelp"));
}

void TestFirstStart::firstStart_helpBesideCentredWindow_notAgainNextStart()
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();

    QProcess first;
    start_in_home(first, m_dir.path());
    QTRY_VERIFY_WITH_TIMEOUT(xwindow(HELP_TITLE).viewable, 15000);
    const XWindow main = xwindow(MAIN_TITLE);
    const XWindow help = xwindow(HELP_TITLE);
    QVERIFY(main.viewable);
    QCOMPARE(main.geometry.topLeft(), vantrel::center_position(area, main.geometry.size()));
    QCOMPARE(help.geometry.topLeft(),
             vantrel::beside_position(area, main.geometry.topLeft(), main.geometry.size(), help.geometry.size()));
    // Stored by the settings store on its own: the interrupt ends the program at once.
    QTRY_COMPARE_WITH_TIMEOUT(storedShowHelp().toString(), QStringLiteral("false"), 5000);
    QVERIFY(interrupted_by_user(first));
    QCOMPARE(storedShowHelp().toString(), QStringLiteral("false"));

    QProcess second;
    start_in_home(second, m_dir.path());
    QTRY_VERIFY_WITH_TIMEOUT(xwindow(MAIN_TITLE).viewable, 15000);
    // The help would have been mapped together with the window; give it a moment all the same.
    QTest::qWait(200);
    QVERIFY(!xwindow(HELP_TITLE).viewable);
    // Restored where the first start placed it.
    QCOMPARE(xwindow(MAIN_TITLE).geometry, main.geometry);
    QVERIFY(interrupted_by_user(second));
}

QTEST_MAIN(TestFirstStart)
#include "tst_firststart.moc"
