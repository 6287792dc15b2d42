/*
 * Builds the help page and the about text, and writes the help page to disk. make_help_text
 * returns the whole page as one string, which can be handed to write_help_file; that function
 * replaces the home folder in it and saves it as UTF-8. make_about_text stands apart and fills a
 * small template from its arguments. The two builders touch no files, and write_help_file reports
 * failure through its return value and an optional message.
 */
#include "program/helptext.h"

#include <QByteArray>
#include <QChar>
#include <QFile>
#include <QIODevice>
#include <QStringList>

namespace vantrel {

namespace {

// Given as code points, so they do not depend on the encoding of the source. They reach the file
// as UTF-8, which is what the page's meta tag declares.
const QChar ARROW(0x2192); // RIGHTWARDS ARROW, in the menu paths
const QChar NBSP(0x00A0);  // NO-BREAK SPACE, inside the menu items' names

} // namespace

QString make_help_text(const QString &app_name, const QString &logfile)
{
    const QString &a = app_name;
    const QChar quote(u'"');
    // Each entry is one line of the page, numbered in its comment. Only a comma ends an entry: the
    // pieces of a longer line are joined by + or by adjacent literals, so a lost comma would break
    // the list.
    const QStringList lines = {
        /*  1 */ QStringLiteral("<!DOCTYPE html>"),
        /*  2 */ QString(),
        /*  3 */ QStringLiteral("<html lang=\"en-US\">"),
        /*  4 */ QStringLiteral("<head>"),
        /*  5 */ QStringLiteral("\t<meta charset=\"utf-8\">"),
        /*  6 */ QStringLiteral(" \t<title>") + a + QStringLiteral(" Help</title>"),
        /*  7 */ QStringLiteral("</head>"),
        /*  8 */ QStringLiteral("<body>"),
        /*  9 */ QStringLiteral("<h2>") + a + QStringLiteral(" Help</h2>"),
        /* 10 */ a + QStringLiteral(" is an anagram finder and jumble solver. ") + a
            + QStringLiteral(" knows about 527,000 words."),
        /* 11 */ a + QStringLiteral(" won't solve multi-word anagrams or jumbles."),
        /* 12 */ QStringLiteral("<p>"),
        /* 13 */ QStringLiteral("Type letters into ") + a
            + QStringLiteral(" and a list of all words formed from those letters"),
        /* 14 */ QStringLiteral("will show up in a list. ") + a + QStringLiteral(" accepts only letters."),
        /* 15 */ QStringLiteral("</p><p>"),
        /* 16 */ QStringLiteral("Press the <code>Return</code> key to select all letters you've entered to easily"),
        /* 17 */ QStringLiteral("start a new anagram.  This also places the letters in the dropdown list"),
        /* 18 */ QStringLiteral("for later consultation."),
        /* 19 */ QStringLiteral("Double-click a word in the list to copy it to the system clipboard."),
        /* 20 */ QStringLiteral("</p><p>"),
        /* 21 */ QStringLiteral("Try typing <em>senators</em> for an interesting anagram.  Also try"),
        /* 22 */ QStringLiteral("<em>stop</em>. <em>Retains</em> is the anagram with the most entries,"),
        /* 23 */ QStringLiteral("all fifteen of <em>retains</em>' anagrams are found on the world wide"),
        /* 24 */ QStringLiteral("web.</p>"),
        /* 25 */ QStringLiteral("<h3>Selecting a Font</h3>"),
        /* 26 */ QStringLiteral("<p>"),
        /* 27 */ QStringLiteral("To select a font for ") + a + QStringLiteral(" to use, click menu item"),
        /* 28 */ QStringLiteral("<code>Edit") + ARROW + QStringLiteral("Change") + NBSP
            + QStringLiteral("Font...</code> and select an application-wide font"),
        /* 29 */ QStringLiteral("family, style, weight and point size. Your selection will be retained across"),
        /* 30 */ a + QStringLiteral(" runs. (<code>Change Font</code> was moved to the <code>Edit</code>"),
        /* 31 */ QStringLiteral("menu because the <code>View</code> menu always has an"),
        /* 32 */ QStringLiteral("<code>Enter Full Screen</code> item.)"),
        /* 33 */ QStringLiteral("</p>"),
        /* 34 */ QString(),
        /* 35 */ QStringLiteral("<h3>Log File</h3>"),
        /* 36 */ QStringLiteral("<p>If an error occurs it is logged in file<br><code>") + quote + logfile + quote
            + QStringLiteral("</code>.</p>"),
        /* 37 */ QString(),
        /* 38 */ QStringLiteral("<h3>Uninstalling ") + a + QStringLiteral("</h3>"),
        /* 39 */ QStringLiteral("<p>To uninstall ") + a + QStringLiteral(" click menu item"),
        /* 40 */ QStringLiteral("<code>Help") + ARROW + QStringLiteral("Uninstall") + NBSP + a
            + QStringLiteral("...</code> and answer two questions."),
        /* 41 */ QStringLiteral("</p>"),
        /* 42 */ QString(),
        /* 43 */ QStringLiteral("<h3>License</h3>"),
        /* 44 */ QStringLiteral("<p>") + a
            + QStringLiteral(" is distributed under the "
                             "<a href=\"https://www.gnu.org/licenses/gpl-3.0.html\">GNU General Public License</a>, "
                             "the family of licenses under which the toolkit and the tools it is built with are "
                             "distributed (the "
                             "<a href=\"https://www.gnu.org/licenses/lgpl-3.0.html\">GNU Lesser General Public "
                             "License</a> and the GNU General Public License). You may copy and distribute ")
            + a + QStringLiteral(" under those licenses.</p>"),
        /* 45 */ QStringLiteral("</body>"),
        /* 46 */ QStringLiteral("</html>"),
    };
    QString page;
    // Every line gets its line feed, the last one too, which a join would leave without.
    for (const QString &line : lines) {
        page += line;
        page += u'\n';
    }
    return page;
}

// The digit in a placeholder is the position of the argument: {0} is app_name, {1} email, {2}
// release, {3} date, {4} author and {5} url.
QString make_about_text(const QString &app_name, const QString &email, const QString &release, const QString &date,
                        const QString &author, const QString &url)
{
    // The braces leave "%20", the encoded space in the mail subject, as plain text; QString::arg
    // would take it for a place marker. The empty last entry makes the joined text end with a line
    // feed.
    const QStringList lines = {
        QStringLiteral("{0} is by {4}.<br>"),
        QStringLiteral("Email: <a href=\"mailto:{1}?subject={0}%20{2}\">{1}</a><br>"),
        QStringLiteral("Version: {2}<br>"),
        QStringLiteral("Date: {3}<br>"),
        QStringLiteral("Updates: {5}<br>"),
        QString(),
    };
    const QString templ = lines.join(u'\n');
    // Must keep the order of the placeholder digits, because the digit is used directly as the
    // index. The pointers refer to the caller's strings and are used only during this call.
    const QString *values[] = {&app_name, &email, &release, &date, &author, &url};

    // One pass over the template: an inserted value is never scanned again.
    QString text;
    // The 256 is only an allowance for the inserted values; longer ones make the string grow.
    text.reserve(templ.size() + 256);
    for (qsizetype i = 0; i < templ.size(); ++i) {
        // The size check comes before the look at i + 2, so a "{" near the end of the template is
        // copied and nothing past the end is read.
        if (templ.at(i) == u'{' && i + 2 < templ.size() && templ.at(i + 2) == u'}') {
            const char16_t digit = templ.at(i + 1).unicode();
            // Keeps the index within the six values; something like "{6}" would be copied to the
            // text unchanged.
            if (digit >= u'0' && digit <= u'5') {
                text += *values[digit - u'0'];
                // Together with the loop's own step this passes all three characters: for "{4}" at
                // i = 10, author is added and scanning resumes at 13.
                i += 2;
                continue;
            }
        }
        text += templ.at(i);
    }
    return text;
}

// Returns true only after opening, writing, flushing and closing have all succeeded. On failure
// *error receives the message, unless error is null; on success it is left as it was.
bool write_help_file(const QString &fileName, const QString &helpText, const QString &homePrefix, QString *error)
{
    QString page = helpText;
    // Replacing an empty string would insert the placeholder between all the characters of the
    // page. The replacement ends with a slash, so homePrefix should too: with "/home/me/", the
    // path "/home/me/app.log" is shown as "/Users/<your name>/app.log". The brackets are written
    // as entities because the text goes into HTML.
    if (!homePrefix.isEmpty())
        page.replace(homePrefix, QStringLiteral("/Users/&lt;your name&gt;/"));
    // Encoded only after the replacement, and the write is checked against this length in bytes,
    // which exceeds the character count once an arrow or no-break space is present.
    const QByteArray bytes = page.toUtf8();

    const QString quoted = QLatin1Char('"') + fileName + QLatin1Char('"');
    // Always returns false, so that each check below can report and leave in one statement.
    auto fail = [error, &quoted](const QString &what, const QString &detail) {
        if (error != nullptr)
            *error = QStringLiteral("Cannot ") + what + QLatin1Char(' ') + quoted + QStringLiteral(": ") + detail;
        return false;
    };

    // Binary mode, so that the line feeds reach the file unchanged on every platform.
    QFile file(fileName);
    // Opening empties an existing file, so its old contents are gone even if a later step fails.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return fail(QStringLiteral("create file"), file.errorString());
    // A short count is treated as a failure, just like the -1 of an outright error.
    if (file.write(bytes) != bytes.size())
        return fail(QStringLiteral("write file"), file.errorString());
    // QFile buffers what it is given, so a full disk may show up only here, after a write that
    // seemed to succeed.
    if (!file.flush())
        return fail(QStringLiteral("write file"), file.errorString());
    file.close();
    // close() returns nothing, so an error while closing can be seen only by asking the file
    // afterwards.
    if (file.error() != QFileDevice::NoError)
        return fail(QStringLiteral("write file"), file.errorString());
    return true;
}

} // namespace vantrel
