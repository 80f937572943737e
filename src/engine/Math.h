/*
 * Small value types for 2D geometry and colour, computed inline on floats with no shared state.
 * Angles come in as degrees, counter-clockwise with y up, and are converted to radians just before
 * the sine and cosine. Affine carries scale, rotation and translation in one matrix and chains by
 * multiplication, which is how nested transforms are built from parent to child.
 */
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;
// Canvas units per physics world unit.
constexpr float kPixelsPerUnit = 100.0f;

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vec2 operator*(Vec2 o) const { return {x * o.x, y * o.y}; }
    Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
    Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
    Vec2& operator*=(float s) { x *= s; y *= s; return *this; }
    constexpr bool operator==(const Vec2&) const = default;
    float Length() const { return std::sqrt(x * x + y * y); }
    constexpr float SqrLength() const { return x * x + y * y; }
    // A vector no longer than 1e-9 gives (0, 0) instead of being divided by almost nothing.
    Vec2 Normalized() const { float l = Length(); return l > 1e-9f ? Vec2{x / l, y / l} : Vec2{}; }
    static constexpr float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
    // Positive when b lies counter-clockwise of a: (1, 0) and (0, 1) give 1, swapped they give -1.
    static constexpr float Cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
    static float Distance(Vec2 a, Vec2 b) { return (a - b).Length(); }
    // t is not clamped: 1.5 ends half the distance past b.
    static constexpr Vec2 Lerp(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }
    Vec2 Rotated(float degrees) const {
        float r = degrees * kDeg2Rad, c = std::cos(r), s = std::sin(r);
        return {x * c - y * s, x * s + y * c};
    }
};
inline constexpr Vec2 operator*(float s, Vec2 v) { return v * s; }

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
    // Not explicit, so a Vec2 can be passed where a Vec3 is expected, with z 0.
    constexpr Vec3(Vec2 v) : x(v.x), y(v.y), z(0) {}
    constexpr Vec2 xy() const { return {x, y}; }
    constexpr bool operator==(const Vec3&) const = default;
};

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    // No clamping here, so a value outside 0..255 lands outside 0..1.
    static Color FromBytes(int r, int g, int b, int a = 255) { return {r / 255.f, g / 255.f, b / 255.f, a / 255.f}; }
    // "#RRGGBB" or "#RRGGBBAA" (leading '#' optional); false when malformed.
    static bool TryParseHtml(const char* text, Color& out);
    constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    constexpr bool operator==(const Color&) const = default;
    static constexpr Color Lerp(Color p, Color q, float t) {
        return {p.r + (q.r - p.r) * t, p.g + (q.g - p.g) * t, p.b + (q.b - p.b) * t, p.a + (q.a - p.a) * t};
    }
    // Clamps first, then adds 0.5 so the cast rounds to nearest instead of cutting off: 0.5 gives
    // 127.5 + 0.5 = 128.
    uint8_t R8() const { return uint8_t(std::clamp(r, 0.f, 1.f) * 255.f + 0.5f); }
    uint8_t G8() const { return uint8_t(std::clamp(g, 0.f, 1.f) * 255.f + 0.5f); }
    uint8_t B8() const { return uint8_t(std::clamp(b, 0.f, 1.f) * 255.f + 0.5f); }
    uint8_t A8() const { return uint8_t(std::clamp(a, 0.f, 1.f) * 255.f + 0.5f); }
};

// Axis-aligned rectangle: min corner and size.
struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    constexpr Vec2 Min() const { return {x, y}; }
    constexpr Vec2 Max() const { return {x + w, y + h}; }
    constexpr Vec2 Center() const { return {x + w * 0.5f, y + h * 0.5f}; }
    // Edges count as inside, so a point on the shared edge of two touching rects is in both.
    constexpr bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
};

// 2D affine transform: [a c tx; b d ty].
struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    // Scale acts first, then rotation, then translation: with s = (2, 3) and 90 degrees, (1, 0)
    // becomes (2, 0), then about (0, 2), then moves by t.
    static Affine TRS(Vec2 t, float rotDeg, Vec2 s) {
        float r = rotDeg * kDeg2Rad, cs = std::cos(r), sn = std::sin(r);
        return {cs * s.x, sn * s.x, -sn * s.y, cs * s.y, t.x, t.y};
    }
    // The product applies o first and this one second, so the parent goes on the left.
    Affine operator*(const Affine& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d,
                a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Vec2 ApplyVector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    // Inverts the 2x2 part through its determinant, then sends the translation back through it. A
    // nearly singular matrix, such as one with a zero scale, gives the identity.
    Affine Inverse() const {
        float det = a * d - b * c;
        if (std::fabs(det) < 1e-12f) return {};
        float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
    }
    float RotationDegrees() const { return std::atan2(b, a) * kRad2Deg; }
    // Lengths of the two transformed axes, so a mirrored axis comes back positive.
    Vec2 Scale() const { return {std::sqrt(a * a + b * b), std::sqrt(c * c + d * d)}; }
};

inline float Clamp01(float v) { return std::clamp(v, 0.f, 1.f); }
// floor also brings negative t into range: Repeat(-30, 360) is -30 + 360 = 330. len must not be 0.
inline float Repeat(float t, float len) { return t - std::floor(t / len) * len; }
// The tolerance grows with the larger magnitude but stays at least 1e-5: near 1000 it is about
// 0.01.
inline bool Approximately(float a, float b) { return std::fabs(a - b) < 1e-5f * std::max(1.f, std::max(std::fabs(a), std::fabs(b))); }

}  // namespace engine
