#pragma once

#include <QRect>
#include <QString>

// What the X server knows of a top-level window, through xwininfo (x11-utils).
struct XWindow
{
    bool viewable = false;
    QRect geometry;
};

// The window named `name`; not viewable when there is none.
XWindow xwindow(const QString &name);

// Whether xwininfo can be run.
bool has_xwininfo();
