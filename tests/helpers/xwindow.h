#pragma once

#include <QPoint>
#include <QRect>
#include <QString>

// What the X server knows of a top-level window, through xwininfo (x11-utils).
struct XWindow
{
    quint32 id = 0;
    bool viewable = false;
    QRect geometry;
};

// The window named `name`; not viewable when there is none.
XWindow xwindow(const QString &name);

// Whether xwininfo can be run.
bool has_xwininfo();

// Asks the window to close as a window manager's close button does (WM_DELETE_WINDOW); true when
// the request was sent.
bool close_xwindow(quint32 id);

// Moves the window as a window manager would; true when the request was sent.
bool move_xwindow(quint32 id, const QPoint &position);
