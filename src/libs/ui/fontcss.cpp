#include "ui/fontcss.h"

#include <QStringList>

namespace vantrel {

namespace {

bool is_hex_digit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// `text` as the inside of a single-quoted style-sheet string. Qt's style-sheet reader replaces
// hexadecimal escapes before it splits the sheet into tokens, and then drops the backslash of
// every other escape. So a quote is written \' and a backslash \\, and a hex digit right after
// a backslash is written as a six-digit hex escape, which the reader turns back into that digit
// (read as an escape together with the backslash before it, it would become another character).
QString css_string_text(const QString &text)
{
    QString quoted;
    quoted.reserve(text.size());
    bool afterBackslash = false;
    for (const QChar c : text) {
        if (c == u'\'' || c == u'\\')
            quoted += QLatin1Char('\\') + c;
        else if (afterBackslash && is_hex_digit(c))
            quoted += QStringLiteral("\\%1").arg(c.unicode(), 6, 16, QLatin1Char('0'));
        else
            quoted += c;
        afterBackslash = c == u'\\';
    }
    return quoted;
}

} // namespace

QString font_to_css(const QFont &font)
{
    QStringList declarations;

    const QString family = font.family();
    if (!family.isEmpty())
        declarations << QStringLiteral("font-family: '") + css_string_text(family) + QLatin1Char('\'');

    const int pointSize = font.pointSize();
    const int pixelSize = font.pixelSize();
    if (pointSize > 0)
        declarations << QStringLiteral("font-size: ") + QString::number(pointSize) + QStringLiteral("pt");
    else if (pixelSize > 0)
        declarations << QStringLiteral("font-size: ") + QString::number(pixelSize) + QStringLiteral("px");

    declarations << (font.bold() ? QStringLiteral("font-weight: bold") : QStringLiteral("font-weight: normal"));
    declarations << (font.italic() ? QStringLiteral("font-style: italic") : QStringLiteral("font-style: normal"));

    QStringList decorations;
    if (font.underline())
        decorations << QStringLiteral("underline");
    if (font.strikeOut())
        decorations << QStringLiteral("line-through");
    if (!decorations.isEmpty())
        declarations << QStringLiteral("text-decoration: ") + decorations.join(QLatin1Char(' '));

    return declarations.join(QStringLiteral("; "));
}

} // namespace vantrel
