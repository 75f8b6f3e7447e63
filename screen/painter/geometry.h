#pragma once
// Whole-pixel points and rectangles, the painter's only way to say where.

#include <algorithm>

namespace screen {

struct Point {
    int x = 0, y = 0;
    friend constexpr bool operator==(Point, Point) = default;
};

// The pixels from (left, top) to (right, bottom), both corners included. Empty when right is
// left of left or bottom above top.
struct Rect {
    int left = 0, top = 0, right = -1, bottom = -1;

    // The rectangle with these two corners, in either order.
    static constexpr Rect spanning(Point a, Point b) {
        return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    }
    // A width x height rectangle with its top left corner at `at`.
    static constexpr Rect sized(Point at, int width, int height) {
        return {at.x, at.y, at.x + width - 1, at.y + height - 1};
    }

    constexpr bool empty() const { return right < left || bottom < top; }
    constexpr int width() const { return right - left + 1; }
    constexpr int height() const { return bottom - top + 1; }
    constexpr bool contains(Point p) const {
        return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom;
    }
    // Whether every pixel of `inner` (which is not empty) lies in this rectangle.
    constexpr bool contains(const Rect& inner) const {
        return contains(Point{inner.left, inner.top}) && contains(Point{inner.right, inner.bottom});
    }
    constexpr Rect intersected(const Rect& other) const {
        return {std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
                std::min(bottom, other.bottom)};
    }
    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

} // namespace screen
