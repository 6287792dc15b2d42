#pragma once

#include <QString>

namespace vantrel {

// The help page `_help_text`: its 46 lines, each ended by a line feed, with
// `app_name` and `logfile` inserted unchanged (no escaping).
QString make_help_text(const QString &app_name, const QString &logfile);

// The About text `_about_text`: the six template lines joined by line feeds (the
// last one is empty, so the text ends with "<br>\n"), the placeholders {0}..{5} filled in one
// pass with the values unchanged: a value's "%" or "{1}" is not touched.
QString make_about_text(const QString &app_name, const QString &email, const QString &release, const QString &date,
                        const QString &author, const QString &url);

// "MAKEHELP": writes `helpText`, with every occurrence of `homePrefix` replaced by
// "/Users/&lt;your name&gt;/" (an empty prefix replaces nothing), to `fileName` as UTF-8,
// creating or emptying the file, line feeds unchanged. On failure returns false and, when
// `error` is not null, sets *error to a diagnostic naming the file in double quotes.
bool write_help_file(const QString &fileName, const QString &helpText, const QString &homePrefix, QString *error);

} // namespace vantrel
