/*
 * Checks how parse_rcs_id takes an application name, a release and a date out of an RCS
 * identification string. Qt Test calls parse_data once to fill a table, then parse once for each
 * row, which fetches the input by column name and compares the three results with the rest of the
 * row.
 */
#include "program/identification.h"

#include <QTest>

using vantrel::parse_rcs_id;

class TestIdentification : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
};

void TestIdentification::parse_data()
{
    QTest::addColumn<QString>("rcsId");
    QTest::addColumn<QString>("appName");
    QTest::addColumn<QString>("release");
    QTest::addColumn<QString>("date");

    QTest::newRow("tagged release") << QStringLiteral(
        "$Id: Vantrel.cpp,v 6.3 2026/12/19 00:00:00 vantrel Exp $ $Name: release6dot3 $")
                                    << QStringLiteral("Vantrel") << QStringLiteral("6.3")
                                    << QStringLiteral("2026-12-19");
    // With no tag after $Name: the release falls back to the revision, 1.42. The slashes of
    // 2026/01/02 come out as hyphens.
    QTest::newRow("no release tag: the revision")
        << QStringLiteral("$Id: Vantrel.cpp,v 1.42 2026/01/02 10:11:12 dev Exp $ $Name: $") << QStringLiteral("Vantrel")
        << QStringLiteral("1.42") << QStringLiteral("2026-01-02");
    QTest::newRow("upper-case tag gives the same version")
        << QStringLiteral("$Id: Vantrel.cpp,v 6.3 2026/12/19 00:00:00 vantrel Exp $ $Name: RELEASE6DOT3 $")
        << QStringLiteral("Vantrel") << QStringLiteral("6.3") << QStringLiteral("2026-12-19");
    QTest::newRow("date already with hyphens, two-digit minor")
        << QStringLiteral("$Id: Vantrel.py,v 7.10 2027-03-04 01:02:03 dev Exp $ $Name: release7dot10 $")
        << QStringLiteral("Vantrel") << QStringLiteral("7.10") << QStringLiteral("2027-03-04");
    // From "Van.trel.cpp,v" both ",v" and ".cpp" go, while the earlier dot stays in the name.
    QTest::newRow("the last dot of the file name splits off the extension")
        << QStringLiteral("$Id: Van.trel.cpp,v 1.1 2026/12/19 00:00:00 dev Exp $ $Name: $")
        << QStringLiteral("Van.trel") << QStringLiteral("1.1") << QStringLiteral("2026-12-19");
    QTest::newRow("runs of white space separate words")
        << QStringLiteral("$Id:\tVantrel.cpp,v  6.3\n2026/12/19 00:00:00 vantrel Exp $ $Name:  release6dot3 $")
        << QStringLiteral("Vantrel") << QStringLiteral("6.3") << QStringLiteral("2026-12-19");
    // QString() compares equal to an empty string, so null and empty results both pass.
    QTest::newRow("a truncated string gives empty values, no crash")
        << QStringLiteral("$Id:") << QString() << QString() << QString();
}

void TestIdentification::parse()
{
    QFETCH(QString, rcsId);
    const vantrel::Identification id = parse_rcs_id(rcsId);
    // The quoted names must match the columns added in parse_data.
    QTEST(id.app_name, "appName");
    QTEST(id.release, "release");
    QTEST(id.date, "date");
}

QTEST_GUILESS_MAIN(TestIdentification)
#include "tst_identification.moc"
