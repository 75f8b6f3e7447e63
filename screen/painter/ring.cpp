#include "screen/painter/painter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace screen {

namespace {

using Int = std::int64_t;

struct Offset {
    Int x, y; // from the centre, y upwards
};

// The y at which the midpoint rule, stepping from (0, r) with d = 1 - r, stands in column i:
// the one whole y whose two half-pixel midpoints bracket the circle,
// (2y - 1)^2 < 4(r^2 - i^2) <= (2y + 1)^2. Knowing it in closed form lets a drawing start
// anywhere along the octant, so a huge circle costs only the part of it that is on the screen.
Int ColumnHeight(Int r, Int i) {
    const Int d = 4 * (r * r - i * i);
    if (d <= 0) return 0;
    Int s = static_cast<Int>(std::sqrt(static_cast<double>(d - 1)));
    while (s * s > d - 1)
        --s;
    while ((s + 1) * (s + 1) <= d - 1)
        ++s;
    return (s + 1) / 2;
}

// An offset scaled by a/256, rounded as (v * a + 128) div 256 on its size, so that the eight
// mirrored points stay mirror images.
Int Scale(Int v, Int a) {
    const Int size = (std::abs(v) * a + 128) / 256;
    return v < 0 ? -size : size;
}

// The midpoint circle's pixels as one ring, counterclockwise from angle 0: eight octants of
// n + 1 pixels each, mirror images of the octant from (0, r) to the diagonal. The ends of
// neighbouring octants may be the same pixel; drawing it twice does no harm.
class Ring {
  public:
    Ring(Int radius, Int scale_x, Int scale_y) : r_(radius), ax_(scale_x), ay_(scale_y) {
        Int lo = 0, hi = r_; // n is the last column i with i <= its height
        while (lo < hi) {
            const Int mid = (lo + hi + 1) / 2;
            if (mid <= ColumnHeight(r_, mid))
                lo = mid;
            else
                hi = mid - 1;
        }
        per_octant_ = lo + 1;
    }

    Int size() const { return 8 * per_octant_; }
    Int per_octant() const { return per_octant_; }

    Offset at(Int position) const {
        const Int octant = position / per_octant_, j = position % per_octant_;
        const Int i = octant % 2 == 0 ? j : per_octant_ - 1 - j;
        const Int h = ColumnHeight(r_, i);
        switch (octant) {
        case 0:
            return {h, i};
        case 1:
            return {i, h};
        case 2:
            return {-i, h};
        case 3:
            return {-h, i};
        case 4:
            return {-h, -i};
        case 5:
            return {-i, -h};
        case 6:
            return {i, -h};
        default:
            return {h, -i};
        }
    }
    Offset scaled(Offset o) const { return {Scale(o.x, ax_), Scale(o.y, ay_)}; }
    Offset scaled_at(Int position) const { return scaled(at(position)); }

    // The position whose pixel lies nearest the circle's point at this angle, which is the
    // rounded point (r cos t, r sin t) scaled like the circle. Of two equally near, `later`
    // takes the one further counterclockwise, so that an arc keeps both.
    Int nearest(double angle, bool later) const {
        const Int px = static_cast<Int>(std::nearbyint(static_cast<double>(r_) * std::cos(angle)));
        const Int py = static_cast<Int>(std::nearbyint(static_cast<double>(r_) * std::sin(angle)));
        const Int ax = std::abs(px), ay = std::abs(py);
        // The octant of the point, and its column there.
        Int octant, i;
        if (py >= 0) {
            if (px >= 0)
                octant = ax >= ay ? 0 : 1;
            else
                octant = ax <= ay ? 2 : 3;
        } else {
            if (px <= 0)
                octant = ax >= ay ? 4 : 5;
            else
                octant = ax <= ay ? 6 : 7;
        }
        i = octant == 1 || octant == 2 || octant == 5 || octant == 6 ? ax : ay;
        i = std::min(i, per_octant_ - 1);
        const Int j = octant % 2 == 0 ? i : per_octant_ - 1 - i;
        const Int guess = octant * per_octant_ + j;

        const Offset target = scaled({px, py});
        const Int reach = std::min<Int>(8, (size() - 1) / 2);
        Int best = guess, best_distance = -1;
        for (Int k = -reach; k <= reach; ++k) {
            const Int position = (guess + k + size()) % size();
            const Offset o = scaled_at(position);
            const Int distance =
                (o.x - target.x) * (o.x - target.x) + (o.y - target.y) * (o.y - target.y);
            if (best_distance < 0 || distance < best_distance ||
                (later && distance == best_distance)) {
                best = position;
                best_distance = distance;
            }
        }
        return best;
    }

  private:
    Int r_, ax_, ay_;
    Int per_octant_;
};

// The positions [first, last] of one octant whose pixels fall inside [0, width) x [0, height)
// once placed round (cx, cy). Both coordinates move one way only along an octant, so this is
// one stretch, found by halving.
struct Stretch {
    Int first, last;
};

template <typename Coordinate> Stretch Within(Stretch s, Coordinate coordinate, Int low, Int high) {
    if (s.first > s.last) return s;
    const bool rising = coordinate(s.first) <= coordinate(s.last);
    // The first position at or after which `past(position)` holds, past being monotone.
    auto first_where = [&](auto past) {
        Int lo = s.first, hi = s.last + 1;
        while (lo < hi) {
            const Int mid = lo + (hi - lo) / 2;
            if (past(mid))
                hi = mid;
            else
                lo = mid + 1;
        }
        return lo;
    };
    if (rising)
        return {first_where([&](Int p) { return coordinate(p) >= low; }),
                first_where([&](Int p) { return coordinate(p) > high; }) - 1};
    return {first_where([&](Int p) { return coordinate(p) <= high; }),
            first_where([&](Int p) { return coordinate(p) < low; }) - 1};
}

} // namespace

void Painter::ring(Point centre, std::int64_t radius, RingScale scale,
                   const std::optional<RingArc>& arc, Colour colour) {
    const Int cx = centre.x, cy = centre.y, r = radius;
    const Ring ring(r, scale.x, scale.y);
    const auto place = [&](Offset o) {
        const Offset s = ring.scaled(o);
        return Offset{cx + s.x, cy - s.y};
    };

    Int first = 0, last = ring.size() - 1;
    if (arc) {
        first = ring.nearest(arc->start, false);
        last = ring.nearest(arc->end, true);
        const Offset a = place(ring.at(first)), b = place(ring.at(last));
        if (a.x == b.x && a.y == b.y) {
            // Both ends on one pixel: the arc is that pixel, or the whole ring when the end
            // lies half a turn or more past the start (from 0 to 2 pi, say).
            double turn = arc->end - arc->start;
            if (turn < 0) turn += 2 * std::numbers::pi;
            if (turn >= std::numbers::pi)
                last = first + ring.size() - 1;
            else
                last = first;
        } else if (last < first) {
            last += ring.size();
        }
    }

    // Walk [first, last] of the ring, twice round at most, an octant at a time, visiting only
    // the positions that fall on the screen.
    const Rect on_screen = bounds();
    // Held here, not read through the painter at every pixel: a pixel's write could be to
    // anything as far as the compiler knows, the painter's own fields too.
    Framebuffer& framebuffer = *framebuffer_;
    const Int per = ring.per_octant();
    const bool all_on_screen = cx - r >= on_screen.left && cy - r >= on_screen.top &&
                               cx + r <= on_screen.right && cy + r <= on_screen.bottom;
    for (Int octant = first / per; octant <= last / per; ++octant) {
        const Int base = octant * per;
        const Int wrap = octant / 8 * ring.size(); // 0 on the first round, size on the second
        Stretch s{std::max(first, base) - base, std::min(last, base + per - 1) - base};
        const auto at = [&](Int j) { return place(ring.at(base - wrap + j)); };
        if (!all_on_screen) {
            s = Within(
                s, [&](Int j) { return at(j).x; }, on_screen.left, on_screen.right);
            s = Within(
                s, [&](Int j) { return at(j).y; }, on_screen.top, on_screen.bottom);
        }
        if (s.first > s.last) continue;
        Int first_row = 0, last_row = 0;
        for (Int j = s.first; j <= s.last; ++j) {
            const Offset p = at(j);
            const Point pixel{static_cast<int>(p.x), static_cast<int>(p.y)};
            if (on_screen.contains(pixel)) framebuffer.at(pixel.x, pixel.y) = colour;
            if (j == s.first) first_row = p.y;
            last_row = p.y;
        }
        // Rows run one way within an octant, so its ends give the rows it drew on.
        mark_changed(std::min(first_row, last_row), std::max(first_row, last_row));
    }

    const auto radius_line = [&](Int position) {
        const Offset p = place(ring.at(position % ring.size()));
        line(centre, {static_cast<int>(p.x), static_cast<int>(p.y)}, colour);
    };
    if (arc && arc->radius_to_start) radius_line(first);
    if (arc && arc->radius_to_end) radius_line(last);
}

} // namespace screen
