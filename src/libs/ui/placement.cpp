#include "ui/placement.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vantrel {

namespace {

// floor(sqrt(n)) exactly, for every n >= 0 (the double square root may be one off for large n).
std::int64_t floor_sqrt(std::int64_t n)
{
    if (n <= 0)
        return 0;
    auto r = static_cast<std::int64_t>(std::sqrt(static_cast<double>(n)));
    while (r > 0 && r > n / r)
        --r;
    while ((r + 1) <= n / (r + 1))
        ++r;
    return r;
}

// Truncation toward zero of a finite, representable double, as the toolkit's int.
int truncated(double value)
{
    return static_cast<int>(std::trunc(value));
}

} // namespace

QPoint center_position(const QRect &area, const QSize &window)
{
    // Halves counted from the desktop's origin, 100 when the far edge is reached.
    int x = floor_half(area.width() - window.width());
    if (x + window.width() >= area.right())
        x = 100;
    int y = floor_half(area.height() - window.height());
    if (y + window.height() >= area.bottom())
        y = 100;
    // Never left of or above the available area.
    x = std::max(x, area.left());
    y = std::max(y, area.top());
    return QPoint(x, y);
}

QPoint restored_position(const QPoint &stored)
{
    return QPoint(std::clamp(stored.x(), -POSITION_MAX, POSITION_MAX),
                  std::clamp(stored.y(), -POSITION_MAX, POSITION_MAX));
}

QSize restored_size(const QSize &stored, const QSize &limit)
{
    if (limit.isEmpty())
        return stored;
    return QSize(std::min(stored.width(), limit.width()), std::min(stored.height(), limit.height()));
}

QSize dialog_minimum_size(qsizetype n, const QSize &availableSize)
{
    const double sw = availableSize.width();
    const double sh = availableSize.height();
    // An integer candidate and an unrounded quotient.
    const double widthCandidate = static_cast<double>(7 * floor_sqrt(static_cast<std::int64_t>(n)));
    const double width = std::min(widthCandidate, sw / 3);
    // The product takes the width unrounded; its fraction is dropped.
    const double height = std::min(std::floor(width * 1.2), sh / 2);
    // Both truncated toward zero.
    return QSize(truncated(width), truncated(height));
}

QPoint beside_position(const QRect &area, const QPoint &windowPos, const QSize &windowFrame, const QSize &dialogFrame)
{
    // Right of the window's frame, one free column between the frames.
    int x = windowPos.x() + windowFrame.width() + 1;
    // To the window's left when the right side is too narrow.
    if (x + dialogFrame.width() >= area.right())
        x = windowPos.x() - dialogFrame.width() - 1;
    // Centred vertically on the window, rounded toward negative infinity.
    int y = windowPos.y() + floor_half(windowFrame.height() - dialogFrame.height());
    // Pinned to the area's left and top.
    x = std::max(x, area.left());
    y = std::max(y, area.top());
    // The frame ends one row above the area's last row.
    if (y + dialogFrame.height() >= area.bottom())
        y = area.bottom() - dialogFrame.height();
    return QPoint(x, y);
}

} // namespace vantrel
