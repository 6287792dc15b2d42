/*
 * Gathers the visible top-level widgets, all or only the modal ones, and fails the running test
 * with their class names and titles.
 */
#include "openwindows.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

namespace {

void verify_none_shown(bool modalOnly)
{
    QStringList open;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && (!modalOnly || w->isModal()))
            open << QStringLiteral("%1 \"%2\"").arg(QLatin1String(w->metaObject()->className()), w->windowTitle());
    }
    const QString message = (modalOnly ? QStringLiteral("a modal window was left open: ")
                                       : QStringLiteral("a window was left open: "))
                            + open.join(QStringLiteral(", "));
    // On failure this macro returns from this helper only, so the rest of the caller's cleanup
    // still runs.
    QVERIFY2(open.isEmpty(), qPrintable(message));
}

} // namespace

void verify_no_modal_window_open()
{
    verify_none_shown(true);
}

void verify_no_window_open()
{
    verify_none_shown(false);
}
