/*
 * Pins the outcome of init_program_values(), which fills the program's global values from the
 * folder it is given, and of is_app_path(), which tells a bundle folder from an ordinary one. The
 * two value tests differ only in that folder. The globals keep the last call's values, so each
 * test makes its own call before it compares.
 */
#include "program/program.h"

#include <QDir>
#include <QTest>

using namespace vantrel;

class TestProgram : public QObject
{
    Q_OBJECT

private slots:
    void isAppPath_data();
    void isAppPath();
    void values_outsideBundle();
    void values_insideBundle();
};

void TestProgram::isAppPath_data()
{
    QTest::addColumn<QString>("dir");
    QTest::addColumn<bool>("inside");
    QTest::newRow("bundle") << QStringLiteral("/Applications/Vantrel.app/Contents/MacOS") << true;
    QTest::newRow("further folders after it") << QStringLiteral("/x/Contents/MacOS/deeper") << true;
    // A case-sensitive substring decides, not whole folder names: "MyContents/MacOSX" holds
    // "Contents/MacOS" and so counts.
    QTest::newRow("part of longer names") << QStringLiteral("/x/MyContents/MacOSX") << true;
    QTest::newRow("lower case does not count") << QStringLiteral("/x/contents/macos") << false;
    QTest::newRow("not one after the other") << QStringLiteral("/x/Contents/y/MacOS") << false;
    QTest::newRow("plain build folder") << QStringLiteral("/home/u/vantrel/build") << false;
}

void TestProgram::isAppPath()
{
    QFETCH(QString, dir);
    QTEST(is_app_path(dir), "inside");
}

void TestProgram::values_outsideBundle()
{
    init_program_values(QStringLiteral("/opt/vantrel"));
    QCOMPARE(_app_name, QStringLiteral("Vantrel"));
    QCOMPARE(_release, QStringLiteral("6.3"));
    QVERIFY(!_date.contains(QLatin1Char('/')));
    QCOMPARE(_email, QStringLiteral("vantrel@vantrel.example"));
    QCOMPARE(_URL, QStringLiteral("<a href=\"https://vantrel.example\">vantrel.example</a>"));
    QCOMPARE(logfile, QDir::homePath() + QStringLiteral("/Vantrel.log"));
    // The logger must have been pointed at the same path that logfile holds.
    QCOMPARE(logger.file(), logfile);
    QCOMPARE(READ_MAX, qint64(15000000));
    QCOMPARE(resourcesdir, QStringLiteral("/opt/vantrel/Resources"));
    QCOMPARE(_dict, QStringLiteral("/opt/vantrel/Resources/anagramByKey.txt.xz"));
    QCOMPARE(_iconFile, QStringLiteral("Vantrel.icns"));
    QCOMPARE(applicationsdir, QStringLiteral("/Applications"));
}

void TestProgram::values_insideBundle()
{
    // By the table above this folder counts as a bundle, so the icon gets a full path through
    // "..", while the dictionary stays below the folder itself.
    init_program_values(QStringLiteral("/x/MyContents/MacOSX"));
    QCOMPARE(_dict, QStringLiteral("/x/MyContents/MacOSX/Resources/anagramByKey.txt.xz"));
    QCOMPARE(_iconFile, QStringLiteral("/x/MyContents/MacOSX/../Resources/Vantrel.icns"));
}

QTEST_GUILESS_MAIN(TestProgram)
#include "tst_program.moc"
