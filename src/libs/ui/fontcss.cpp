#include "ui/fontcss.h"

#include <QStringList>

namespace vantrel {

QString font_to_css(const QFont &font)
{
    QStringList declarations;

    const QString family = font.family();
    if (!family.isEmpty())
        declarations << QStringLiteral("font-family: '") + family + QLatin1Char('\'');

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
