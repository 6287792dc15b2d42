#include "xwindow.h"

#include <QProcess>
#include <QRegularExpression>

XWindow xwindow(const QString &name)
{
    QProcess info;
    info.start(QStringLiteral("xwininfo"), {QStringLiteral("-name"), name});
    if (!info.waitForFinished(5000) || info.exitCode() != 0)
        return {};
    const QString out = QString::fromUtf8(info.readAllStandardOutput());
    const auto number = [&out](const char *label) {
        const QRegularExpression re(QLatin1String(label) + QStringLiteral(":\\s+(-?\\d+)"));
        return re.match(out).captured(1).toInt();
    };
    XWindow window;
    window.viewable = out.contains(QStringLiteral("Map State: IsViewable"));
    window.geometry = QRect(number("Absolute upper-left X"), number("Absolute upper-left Y"), number("Width"),
                            number("Height"));
    return window;
}

bool has_xwininfo()
{
    return QProcess::execute(QStringLiteral("xwininfo"), {QStringLiteral("-version")}) == 0;
}
