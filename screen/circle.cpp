#include "screen/machine.h"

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

struct Angle {
    double radians = 0;
    bool radius_line = false; // a negative angle also draws the radius to its end
};

Angle ToAngle(float value) {
    if (!std::isfinite(value)) return {0, value < 0};
    return {std::fabs(static_cast<double>(value)), value < 0};
}

} // namespace

// An arc's ends are the ring's pixels nearest the start and end angles, and every pixel of the
// ring counterclockwise between them is drawn, both ends included. The other reading, keeping
// only the pixels whose own angle lies between start and end, loses the pixel next to where an
// angle falls just short of a ring pixel: the bowls of the title's P and R, which end at 1.5
// just short of the top of their stems, would then stop one pixel short, and their fills would
// run out over the whole screen.
void Machine::CIRCLE(float x, float y, float radius, int colour, CircleArc arc) {
    const int cx = ToPixel(x), cy = ToPixel(y);
    const Colour c = ToColour(colour);
    graphics_.colour = c;
    graphics_.point_x = cx;
    graphics_.point_y = cy;
    graphics_.pen_fraction_x = graphics_.pen_fraction_y = 128;
    if (std::isnan(radius)) return;
    const Int r = ToPixel(radius);
    if (r < 0) return;

    // Aspect up to 1 squeezes the vertical offsets, above 1 the horizontal ones.
    Int scale_x = 256, scale_y = screen_.mode == 7 ? 213 : 256;
    if (arc.aspect && *arc.aspect > 0 && std::isfinite(*arc.aspect)) {
        const double aspect = *arc.aspect;
        scale_y = 256;
        if (aspect <= 1)
            scale_y = std::llround(256 * aspect);
        else
            scale_x = std::llround(256 / aspect);
    }
    const Ring ring(r, scale_x, scale_y);
    const auto place = [&](Offset o) {
        const Offset s = ring.scaled(o);
        return Offset{cx + s.x, cy - s.y};
    };

    Int first = 0, last = ring.size() - 1;
    Angle start, end{2 * std::numbers::pi, false};
    const bool is_arc = arc.start || arc.end;
    if (arc.start) start = ToAngle(*arc.start);
    if (arc.end) end = ToAngle(*arc.end);
    if (is_arc) {
        first = ring.nearest(start.radians, false);
        last = ring.nearest(end.radians, true);
        const Offset a = place(ring.at(first)), b = place(ring.at(last));
        if (a.x == b.x && a.y == b.y) {
            // Both ends on one pixel: the arc is that pixel, or the whole ring when the end
            // lies half a turn or more past the start (from 0 to 2 pi, say).
            double turn = end.radians - start.radians;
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
    const Int per = ring.per_octant();
    const bool all_on_screen =
        cx - r >= 0 && cy - r >= 0 && cx + r < screen_.width && cy + r < screen_.height;
    for (Int octant = first / per; octant <= last / per; ++octant) {
        const Int base = octant * per;
        const Int wrap = octant / 8 * ring.size(); // 0 on the first round, size on the second
        Stretch s{std::max(first, base) - base, std::min(last, base + per - 1) - base};
        const auto pixel = [&](Int j) { return place(ring.at(base - wrap + j)); };
        if (!all_on_screen) {
            s = Within(
                s, [&](Int j) { return pixel(j).x; }, 0, screen_.width - 1);
            s = Within(
                s, [&](Int j) { return pixel(j).y; }, 0, screen_.height - 1);
        }
        for (Int j = s.first; j <= s.last; ++j) {
            const Offset p = pixel(j);
            set_pixel(static_cast<int>(p.x), static_cast<int>(p.y), c);
        }
    }

    const auto radius_line = [&](Int position) {
        const Offset p = place(ring.at(position % ring.size()));
        draw_line(cx, cy, static_cast<int>(p.x), static_cast<int>(p.y), c);
    };
    if (is_arc && start.radius_line) radius_line(first);
    if (is_arc && end.radius_line) radius_line(last);
}

} // namespace screen
