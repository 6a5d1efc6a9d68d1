/*
 * Stores a corner and a signed size, and derives the edges on demand; the hit tests go through
 * those derived edges, so a negative width or height still covers the right area.
 */
#pragma once

#include "platform/core/Vector2.h"

namespace Engine {

// Axis-aligned rectangle from its minimum corner (x, y) and its size.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}
    constexpr Rect(const Vector2& position, const Vector2& size)
        : x(position.x), y(position.y), width(size.x), height(size.y) {}
    // Swapped bounds are kept as a negative size: xmin 5, xmax 2 stores x 5, width -3, which
    // xMin() and xMax() read back as 2 and 5.
    static constexpr Rect MinMaxRect(float xmin, float ymin, float xmax, float ymax) {
        return {xmin, ymin, xmax - xmin, ymax - ymin};
    }
    static constexpr Rect zero() { return {}; }

    constexpr Vector2 position() const { return {x, y}; }
    constexpr Vector2 size() const { return {width, height}; }
    constexpr Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    constexpr Vector2 min() const { return {xMin(), yMin()}; }
    constexpr Vector2 max() const { return {xMax(), yMax()}; }
    constexpr float xMin() const { return width < 0 ? x + width : x; }
    constexpr float xMax() const { return width < 0 ? x : x + width; }
    constexpr float yMin() const { return height < 0 ? y + height : y; }
    constexpr float yMax() const { return height < 0 ? y : y + height; }
    void SetCenter(const Vector2& c) { x = c.x - width * 0.5f, y = c.y - height * 0.5f; }

    // Minimum edges inclusive, maximum edges exclusive.
    constexpr bool Contains(const Vector2& p) const {
        // A zero width or height contains no point.
        return p.x >= xMin() && p.x < xMax() && p.y >= yMin() && p.y < yMax();
    }
    constexpr bool Overlaps(const Rect& o) const {
        // Strict comparisons, so rectangles that only share an edge do not overlap.
        return o.xMax() > xMin() && o.xMin() < xMax() && o.yMax() > yMin() && o.yMin() < yMax();
    }
    // Compares stored fields, not area: (0, 0, 2, 2) differs from (2, 2, -2, -2).
    constexpr bool operator==(const Rect&) const = default;
};

}  // namespace Engine
