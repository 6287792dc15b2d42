/*
 * Splits an RCS keyword string at blanks and takes the program name, release and date from fixed
 * word positions, without checking the string's form.
 */
#include "program/identification.h"

#include <QRegularExpression>
#include <QStringList>

namespace vantrel {

Identification parse_rcs_id(const QString &rcsId)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList words = rcsId.split(blanks, Qt::SkipEmptyParts);
    // Words are numbered from 1 in the keyword form; a short string yields empty values.
    const auto word = [&words](int n) { return words.value(n - 1); };

    Identification id;

    const QString source = word(2);
    const qsizetype dot = source.lastIndexOf(QLatin1Char('.'));
    id.app_name = dot < 0 ? source : source.left(dot);

    QString release = word(10).toLower();
    // A tag "Release2dot5" becomes "2.5"; in an untagged string the tenth word is the closing "$",
    // and the revision, word 3, stands in.
    release.remove(QLatin1String("release"));
    release.replace(QLatin1String("dot"), QLatin1String("."));
    id.release = release == QLatin1String("$") ? word(3) : release;

    id.date = word(4).replace(QLatin1Char('/'), QLatin1Char('-'));
    return id;
}

} // namespace vantrel
