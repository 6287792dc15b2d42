#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace vantrel {

// The widget-free arithmetic of window placement. All coordinates are the
// virtual desktop's; right() and bottom() of a QRect are left + width - 1 and top + height - 1.

// `center_window`'s arithmetic: `area` is the available geometry of the window's screen, `window`
// the window's own size (without frame). Each axis gets half the difference of the area's extent
// and the window's, rounded toward negative infinity and counted from the desktop's origin; an
// axis on which the window would reach the area's far edge coordinate gets 100; the result is
// never left of or above the area.
QPoint center_position(const QRect &area, const QSize &window);

// SimpleDialog's size rule, in IEEE double precision and evaluated in the order below: n is the number of
// characters of the text, `availableSize` the size of the screen's available geometry.
//   width  = min(7 * floor(sqrt(n)), sw / 3)
//   height = min(floor(width * 1.2), sh / 2)
// and both truncated toward zero. A negative n counts as 0.
QSize dialog_minimum_size(qsizetype n, const QSize &availableSize);

// `show_beside_window`'s arithmetic: `area` is the available geometry of the window's screen,
// `windowPos` the window's pos(), `windowFrame` the size of the window's frameGeometry and
// `dialogFrame` the size of the dialog's frameGeometry. Right of the window with one free column,
// else left of it with one free column; centred vertically (floor halving); pinned to the area's
// left and top; moved up when the frame would reach the area's bottom edge coordinate.
QPoint beside_position(const QRect &area, const QPoint &windowPos, const QSize &windowFrame, const QSize &dialogFrame);

// The largest distance of a restored window coordinate from the desktop's origin: the toolkit's
// largest widget extent, so that a coordinate plus a window's size or frame stays within int.
constexpr int POSITION_MAX = (1 << 24) - 1;

// The restored window position: `stored` with each coordinate bounded to -POSITION_MAX..POSITION_MAX.
// A position on no attached screen stays as it is.
QPoint restored_position(const QPoint &stored);

// The restored window size: `stored`, but on each axis no larger than `limit`, the extent of what
// the screens can show. An empty limit (no screen known) bounds nothing.
QSize restored_size(const QSize &stored, const QSize &limit);

// Integer halving rounded toward negative infinity (-199 gives -100, 199 gives 99).
constexpr int floor_half(int value)
{
    return value / 2 - ((value % 2 != 0 && value < 0) ? 1 : 0);
}

} // namespace vantrel
