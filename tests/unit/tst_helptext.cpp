#include "program/helptext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace vantrel;

namespace {

// Expected texts are written from UTF-8 bytes, independently of the code's QChar values.
QString u8(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// For "a\nb\n" split gives "a", "b" and an empty piece, and the result has two lines. Only one
// piece is taken off, so a page ending in two line feeds would show an extra empty line. An empty
// page gives no lines.
QStringList lines_of(const QString &page)
{
    QStringList lines = page.split(u'\n');
    // The final line feed leaves one empty piece behind the last line.
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

// Opened without text mode, so line endings arrive as they are in the file. On failure a marker
// comes back instead of an empty array, which keeps an unreadable file from looking like an empty
// one.
QByteArray read_bytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<cannot read>");
    return file.readAll();
}

const char *const LOG = "/home/tester/Vantrel.log";

} // namespace

class TestHelpText : public QObject
{
    Q_OBJECT

private slots:
    void help_lineCountAndFinalLineFeed();
    void help_specialLines_data();
    void help_specialLines();
    void help_structuralLines_data();
    void help_structuralLines();
    void help_onlyExpectedNonAscii();
    void help_licenceSection();
    void help_valuesInsertedUnchanged();
    void about_sampleValues();
    void about_valuesNotReinterpreted();
    void write_utf8AndPrefixReplaced();
    void write_overwritesExistingFile();
    void write_emptyPrefixReplacesNothing();
    void write_missingFolderFails();
};

void TestHelpText::help_lineCountAndFinalLineFeed()
{
    const QString page = make_help_text(QStringLiteral("Vantrel"), u8(LOG));
    QVERIFY(page.endsWith(u'\n'));
    QVERIFY(!page.endsWith(QStringLiteral("\n\n")));
    // 46 line feeds and 46 lines together mean that each line, the last one included, ends with
    // its own line feed.
    QCOMPARE(page.count(u'\n'), 46);
    QCOMPARE(lines_of(page).size(), 46);
    QVERIFY(!page.contains(u'\r'));
}

void TestHelpText::help_specialLines_data()
{
    // Line numbers count from 1, as in the row names; the check subtracts one for the list index.
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("expected");
    QTest::newRow("5: tab") << 5 << u8("\t<meta charset=\"utf-8\">");
    QTest::newRow("6: blank and tab") << 6 << u8(" \t<title>Vantrel Help</title>");
    QTest::newRow("17: two blanks") << 17
                                    << u8("start a new anagram.  This also places the letters in the dropdown list");
    QTest::newRow("21: two blanks") << 21 << u8("Try typing <em>senators</em> for an interesting anagram.  Also try");
    // The literal is broken after the escapes because a hexadecimal escape takes in every hex
    // digit that follows. The C of "Change" and the F of "Font" are such digits and would be read
    // as part of the character code.
    QTest::newRow("28: arrow and no-break space") << 28
                                                  << u8("<code>Edit\xe2\x86\x92"
                                                        "Change\xc2\xa0"
                                                        "Font...</code> and select an application-wide font");
    QTest::newRow("36: log file in quotes")
        << 36 << u8("<p>If an error occurs it is logged in file<br><code>\"/home/tester/Vantrel.log\"</code>.</p>");
    QTest::newRow("40: arrow and no-break space") << 40
                                                  << u8("<code>Help\xe2\x86\x92"
                                                        "Uninstall\xc2\xa0"
                                                        "Vantrel...</code> and answer two questions.");
}

void TestHelpText::help_specialLines()
{
    QFETCH(int, number);
    QFETCH(QString, expected);
    const QStringList lines = lines_of(make_help_text(QStringLiteral("Vantrel"), u8(LOG)));
    // Comes before the access by index, because at() must not be called with an index outside the
    // list.
    QCOMPARE(lines.size(), 46);
    QCOMPARE(lines.at(number - 1), expected);
}

void TestHelpText::help_structuralLines_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("expected");
    // Together with the seven rows of help_specialLines_data these cover each line of the page
    // except 44. A line added to the page shifts the numbers in both tables.
    const struct
    {
        int number;
        const char *text;
    } rows[] = {
        {1, "<!DOCTYPE html>"},
        {2, ""},
        {3, "<html lang=\"en-US\">"},
        {4, "<head>"},
        {7, "</head>"},
        {8, "<body>"},
        {9, "<h2>Vantrel Help</h2>"},
        {10, "Vantrel is an anagram finder and jumble solver. Vantrel knows about 527,000 words."},
        {11, "Vantrel won't solve multi-word anagrams or jumbles."},
        {12, "<p>"},
        {13, "Type letters into Vantrel and a list of all words formed from those letters"},
        {14, "will show up in a list. Vantrel accepts only letters."},
        {15, "</p><p>"},
        {16, "Press the <code>Return</code> key to select all letters you've entered to easily"},
        {18, "for later consultation."},
        {19, "Double-click a word in the list to copy it to the system clipboard."},
        {20, "</p><p>"},
        {22, "<em>stop</em>. <em>Retains</em> is the anagram with the most entries,"},
        {23, "all fifteen of <em>retains</em>' anagrams are found on the world wide"},
        {24, "web.</p>"},
        {25, "<h3>Selecting a Font</h3>"},
        {26, "<p>"},
        {27, "To select a font for Vantrel to use, click menu item"},
        {29, "family, style, weight and point size. Your selection will be retained across"},
        {30, "Vantrel runs. (<code>Change Font</code> was moved to the <code>Edit</code>"},
        {31, "menu because the <code>View</code> menu always has an"},
        {32, "<code>Enter Full Screen</code> item.)"},
        {33, "</p>"},
        {34, ""},
        {35, "<h3>Log File</h3>"},
        {37, ""},
        {38, "<h3>Uninstalling Vantrel</h3>"},
        {39, "<p>To uninstall Vantrel click menu item"},
        {41, "</p>"},
        {42, ""},
        {43, "<h3>License</h3>"},
        {45, "</body>"},
        {46, "</html>"},
    };
    // Each row is named after its line number, so a failure names the line that differs.
    for (const auto &row : rows)
        QTest::addRow("%d", row.number) << row.number << u8(row.text);
}

void TestHelpText::help_structuralLines()
{
    // QFETCH reads the current row of the running test, so the shared body works on this table
    // too. The two tables therefore need the same column names and types.
    help_specialLines();
}

void TestHelpText::help_onlyExpectedNonAscii()
{
    // Outside the licence section the only characters beyond ASCII are two arrows and two
    // no-break spaces (for an ASCII name and path); the licence section adds none either.
    const QString page = make_help_text(QStringLiteral("Vantrel"), u8(LOG));
    // Collects the characters in page order, so the comparison fixes their sequence as well as
    // their number: arrow, no-break space, arrow, no-break space.
    QString beyond;
    for (QChar c : page) {
        if (c.unicode() > 0x7f)
            beyond += c;
    }
    QCOMPARE(beyond, u8("\xe2\x86\x92\xc2\xa0\xe2\x86\x92\xc2\xa0"));
    // The only control characters are line feeds and the two tabs.
    QCOMPARE(page.count(u'\t'), 2);
}

void TestHelpText::help_licenceSection()
{
    const QStringList lines = lines_of(make_help_text(QStringLiteral("Vantrel"), u8(LOG)));
    const QString licence = lines.at(43);
    QVERIFY2(licence.startsWith(QStringLiteral("<p>")), qPrintable(licence));
    QVERIFY2(licence.endsWith(QStringLiteral("</p>")), qPrintable(licence));
    QVERIFY(licence.contains(QStringLiteral("GNU General Public License")));
    QVERIFY(licence.contains(QStringLiteral("href=\"https://www.gnu.org/licenses/gpl-3.0.html\"")));
    QVERIFY(licence.contains(QStringLiteral("href=\"https://www.gnu.org/licenses/lgpl-3.0.html\"")));
    QVERIFY(licence.contains(QStringLiteral("copy and distribute")));
    // Short, and naming no product or maker beyond the program and the licences.
    QVERIFY(licence.size() < 500);
    for (const char *name : {"Qt", "Python", "Apple", "macOS", "PyQt", "Riverbank", "Microsoft"})
        QVERIFY2(!licence.contains(QLatin1String(name)), name);
}

void TestHelpText::help_valuesInsertedUnchanged()
{
    // Markup characters, a percent sign, placeholders and non-ASCII text are not escaped.
    const QString name = u8("<b>A&amp;B</b> %1 {0} \xc3\xa9");
    const QString log = u8("/tmp/\"x\" & <y>/%s.log");
    const QString page = make_help_text(name, log);
    const QStringList lines = lines_of(page);
    QCOMPARE(lines.size(), 46);
    // Inside the title the name's tags stay as raw markup; make_help_text leaves any escaping to
    // its caller.
    QCOMPARE(lines.at(5), u8(" \t<title>") + name + u8(" Help</title>"));
    QCOMPARE(lines.at(8), u8("<h2>") + name + u8(" Help</h2>"));
    // This line uses the name twice, and both places must receive it unchanged.
    QCOMPARE(lines.at(9),
             name + u8(" is an anagram finder and jumble solver. ") + name + u8(" knows about 527,000 words."));
    QCOMPARE(lines.at(10), name + u8(" won't solve multi-word anagrams or jumbles."));
    QCOMPARE(lines.at(12), u8("Type letters into ") + name + u8(" and a list of all words formed from those letters"));
    QCOMPARE(lines.at(13), u8("will show up in a list. ") + name + u8(" accepts only letters."));
    QCOMPARE(lines.at(26), u8("To select a font for ") + name + u8(" to use, click menu item"));
    QCOMPARE(lines.at(29), name + u8(" runs. (<code>Change Font</code> was moved to the <code>Edit</code>"));
    QCOMPARE(lines.at(35), u8("<p>If an error occurs it is logged in file<br><code>\"") + log + u8("\"</code>.</p>"));
    QCOMPARE(lines.at(37), u8("<h3>Uninstalling ") + name + u8("</h3>"));
    QCOMPARE(lines.at(38), u8("<p>To uninstall ") + name + u8(" click menu item"));
    QCOMPARE(lines.at(39),
             u8("<code>Help\xe2\x86\x92Uninstall\xc2\xa0") + name + u8("...</code> and answer two questions."));
    // Nowhere else: the fixed lines are independent of the values.
    const QStringList plain = lines_of(make_help_text(QStringLiteral("Vantrel"), u8(LOG)));
    // These 33 indexes, the 12 lines checked above and the licence at 43 make up the 46 lines.
    // Each must be the same as on a page built from plain values.
    for (int i : {0,  1,  2,  3,  4,  6,  7,  11, 14, 15, 16, 17, 18, 19, 20, 21, 22,
                  23, 24, 25, 27, 28, 30, 31, 32, 33, 34, 36, 40, 41, 42, 44, 45})
        QCOMPARE(lines.at(i), plain.at(i));
}

void TestHelpText::about_sampleValues()
{
    // The arguments are name, e-mail, release, date, author and URL, all of them strings, so the
    // compiler would not notice two that are swapped. Distinct values make such a swap visible in
    // the result.
    const QString text = make_about_text(QStringLiteral("Vantrel"), QStringLiteral("vantrel@vantrel.example"),
                                         QStringLiteral("6.3"), QStringLiteral("2026/12/19"),
                                         QStringLiteral("Vantrel Developers"),
                                         QStringLiteral("<a href=\"https://vantrel.example\">vantrel.example</a>"));
    // Name and release form the mail's subject, joined by an encoded blank. The URL argument is
    // already a complete link and goes in as it is.
    QCOMPARE(text, u8("Vantrel is by Vantrel Developers.<br>\n"
                      "Email: <a href=\"mailto:vantrel@vantrel.example?subject=Vantrel%20"
                      "6.3\">"
                      "vantrel@vantrel.example</a><br>\n"
                      "Version: 6.3<br>\n"
                      "Date: 2026/12/19<br>\n"
                      "Updates: <a href=\"https://vantrel.example\">vantrel.example</a><br>\n"));
    QVERIFY(text.endsWith(QStringLiteral("<br>\n")));
    QCOMPARE(text.count(u'\n'), 5);
}

void TestHelpText::about_valuesNotReinterpreted()
{
    // "%" and "{n}" inside values stay as they are; nothing is escaped.
    const QString text = make_about_text(QStringLiteral("{1}%1"), QStringLiteral("a%2@b"), QStringLiteral("{0}"),
                                         QStringLiteral("%3"), QStringLiteral("<i>{5}</i>"), QStringLiteral("{4}%%"));
    // The subject is the name "{1}%1", the fixed "%20" and the release "{0}", which gives
    // "{1}%1%20{0}". A second pass over inserted text would have replaced the braces or the
    // percent signs.
    QCOMPARE(text, u8("{1}%1 is by <i>{5}</i>.<br>\n"
                      "Email: <a href=\"mailto:a%2@b?subject={1}%1%20{0}\">a%2@b</a><br>\n"
                      "Version: {0}<br>\n"
                      "Date: %3<br>\n"
                      "Updates: {4}%%<br>\n"));
    // Empty values leave the template's frame.
    QCOMPARE(make_about_text(QString(), QString(), QString(), QString(), QString(), QString()),
             u8(" is by .<br>\nEmail: <a href=\"mailto:?subject=%20\"></a><br>\nVersion: <br>\nDate: <br>\n"
                "Updates: <br>\n"));
}

void TestHelpText::write_utf8AndPrefixReplaced()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("VantrelHelp.html"));
    const QString page = make_help_text(QStringLiteral("Vantrel"), QStringLiteral("/Users/vantrel/Vantrel.log"));
    // Adds the prefix in the middle of a word and once more before the line end. With the log path
    // there are three places, so replacing just the first would be noticed.
    const QString text = page + QStringLiteral("x/Users/vantrel/y /Users/vantrel/\n");
    // Filled beforehand to show that a successful call leaves the caller's text alone.
    QString error = QStringLiteral("untouched");
    QVERIFY(write_help_file(path, text, QStringLiteral("/Users/vantrel/"), &error));
    QCOMPARE(error, QStringLiteral("untouched"));

    const QByteArray bytes = read_bytes(path);
    QString expected = text;
    // The angle brackets are written as entities because the result is HTML, where a bare <your
    // name> would be taken for a tag.
    expected.replace(QStringLiteral("/Users/vantrel/"), QStringLiteral("/Users/&lt;your name&gt;/"));
    QCOMPARE(bytes, expected.toUtf8());
    // Spelled out as bytes, so this check does not lean on the replace call that built the
    // expected text.
    QVERIFY(bytes.contains("<br><code>\"/Users/&lt;your name&gt;/Vantrel.log\"</code>.</p>\n"));
    QVERIFY(bytes.contains("x/Users/&lt;your name&gt;/y /Users/&lt;your name&gt;/\n"));
    QVERIFY(!bytes.contains("/Users/vantrel/"));
    // UTF-8 bytes of the arrows and no-break spaces, line feeds unchanged, no byte-order mark.
    QVERIFY(bytes.contains("<code>Edit\xe2\x86\x92"
                           "Change\xc2\xa0"
                           "Font...</code>"));
    // A byte-order mark would stand before the doctype and make this fail.
    QVERIFY(bytes.startsWith("<!DOCTYPE html>\n\n<html"));
    QVERIFY(!bytes.contains('\r'));
}

void TestHelpText::write_overwritesExistingFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("VantrelHelp.html"));
    {
        // The block closes the old file, and so flushes it, before write_help_file opens the same
        // path.
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // Far longer than the new text: if the file were overwritten without being cut, a tail of
        // z bytes would follow "short".
        old.write(QByteArray(10000, 'z'));
    }
    QString error;
    QVERIFY(write_help_file(path, QStringLiteral("short\n"), QStringLiteral("/Users/vantrel/"), &error));
    QCOMPARE(read_bytes(path), QByteArray("short\n"));
    // And a second run gives the same file again.
    QVERIFY(write_help_file(path, QStringLiteral("short\n"), QStringLiteral("/Users/vantrel/"), &error));
    QCOMPARE(read_bytes(path), QByteArray("short\n"));
}

void TestHelpText::write_emptyPrefixReplacesNothing()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("h.html"));
    // QString::replace with an empty search text inserts the replacement around every character,
    // so "ab" would come out full of it. An empty prefix therefore has to mean that nothing is
    // replaced. The null error pointer is accepted on success, too.
    QVERIFY(write_help_file(path, QStringLiteral("ab\n"), QString(), nullptr));
    QCOMPARE(read_bytes(path), QByteArray("ab\n"));
}

void TestHelpText::write_missingFolderFails()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("no-such-folder/VantrelHelp.html"));
    QString error;
    QVERIFY(!write_help_file(path, QStringLiteral("text\n"), QStringLiteral("/Users/vantrel/"), &error));
    // The message has to name the full path in double quotes, so a user can see which file could
    // not be written.
    QVERIFY2(error.contains(QLatin1Char('"') + path + QLatin1Char('"')), qPrintable(error));
    // Two characters are the quotes. Anything beyond them means that the message holds more than
    // the path.
    QVERIFY(error.size() > path.size() + 2);
    QVERIFY(!QFileInfo::exists(path));
    // The missing folder is not created on the way to the failure.
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("no-such-folder"))));
    // A null error pointer is allowed.
    QVERIFY(!write_help_file(path, QStringLiteral("text\n"), QString(), nullptr));
}

// Strings and files need no windows, so a core application is enough and the tests run without a
// display.
QTEST_GUILESS_MAIN(TestHelpText)
#include "tst_helptext.moc"
