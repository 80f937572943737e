/*
 * Draws a chart into an in-memory canvas and saves it as a PNG. WriteChartPng maps level indexes
 * and values to pixels with two small lambdas, then paints in back-to-front order: grid, pack
 * lines, axis, title, dots, lines and legend. All painting ends in Canvas::Set, which clips to the
 * canvas, so the callers need no bounds checks. Nothing is blended, so later drawing covers
 * earlier drawing. Only the finished canvas is copied to an SDL surface, which must be freed on
 * both the success and the failure path.
 */
#include "Plot.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>

namespace levelgen {

namespace {

constexpr int kWidth = 1200, kHeight = 400;
constexpr int kLeft = 70, kRight = 20, kTop = 40, kBottom = 40;

// 5x7 glyphs, one string of five '#' or '.' per row, top row first.
const std::map<char, const char*>& Glyphs() {
  // Built on the first call and then shared. Text reads index r * 5 + k up to 34 with no length
  // check, so a new glyph needs all 35 characters.
  static const std::map<char, const char*> g = {
      {'0', ".###.#...##..###.#.###..##...#.###."}, {'1', "..#...##....#....#....#....#...###."},
      {'2', ".###.#...#....#...#...#...#...#####"}, {'3', "#####...#...#.....#.....##...#.###."},
      {'4', "...#...##..#.#.#..#.#####...#....#."}, {'5', "#####.....####.....#....##...#.###."},
      {'6', "..##..#...#....####.#...##...#.###."}, {'7', "#####....#...#...#...#....#....#..."},
      {'8', ".###.#...##...#.###.#...##...#.###."}, {'9', ".###.#...##...#.####....#...#..##.."},
      {'A', ".###.#...##...#######...##...##...#"}, {'B', "####.#...##...#####.#...##...#####."},
      {'C', ".###.#...##....#....#....#...#.###."}, {'D', "###..#..#.#...##...##...##..#.###.."},
      {'E', "######....#....####.#....#....#####"}, {'F', "######....#....####.#....#....#...."},
      {'G', ".###.#...##....#.####...##...#.####"}, {'H', "#...##...##...#######...##...##...#"},
      {'I', ".###...#....#....#....#....#...###."}, {'J', "..###...#....#....#....##..#..##..."},
      {'K', "#...##..#.#.#..##...#.#..#..#.#...#"}, {'L', "#....#....#....#....#....#....#####"},
      {'M', "#...###.###.#.##...##...##...##...#"}, {'N', "#...##...###..##.#.##..###...##...#"},
      {'O', ".###.#...##...##...##...##...#.###."}, {'P', "####.#...##...#####.#....#....#...."},
      {'Q', ".###.#...##...##...##.#.##..#..##.#"}, {'R', "####.#...##...#####.#.#..#..#.#...#"},
      {'S', ".####.....#.....###.....#....#####."}, {'T', "#####..#....#....#....#....#....#.."},
      {'U', "#...##...##...##...##...##...#.###."}, {'V', "#...##...##...##...##...#.#.#...#.."},
      {'W', "#...##...##...##.#.##.#.##.#.#.#.#."}, {'X', "#...##...#.#.#...#...#.#.#...##...#"},
      {'Y', "#...##...#.#.#...#....#....#....#.."}, {'Z', "#####....#...#...#...#...#....#####"},
      {'.', "..............................##..."}, {'-', "...............###................."},
      {'%', "##...##..#...#...#...#...#..##...##"}, {'/', ".....#...#...#...#...#............."},
      {':', ".......##........##................"}, {'(', "...#...#...#....#....#.....#.....#."},
      {')', ".#.....#.....#....#...#...#........"}, {'=', "..........#####.....#####.........."},
      {'+', ".......#....#..#####..#....#......."}, {',', ".....................##....#...#..."},
  };
  return g;
}

struct Canvas {
  std::vector<uint32_t> px = std::vector<uint32_t>(kWidth * kHeight, 0xFFFFFF);
  void Set(int x, int y, uint32_t c) {
    if (x >= 0 && x < kWidth && y >= 0 && y < kHeight) px[y * kWidth + x] = c;
  }
  void Rect(int x0, int y0, int x1, int y1, uint32_t c) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) Set(x, y, c);
  }
  void Line(double x0, double y0, double x1, double y1, uint32_t c, int thick = 1) {
    // The extra step keeps the division by steps valid for a zero-length line and keeps samples
    // less than a pixel apart, so steep lines have no gaps.
    int steps = static_cast<int>(std::max(std::abs(x1 - x0), std::abs(y1 - y0))) + 1;
    for (int i = 0; i <= steps; ++i) {
      double t = double(i) / steps;
      int x = static_cast<int>(std::lround(x0 + (x1 - x0) * t)), y = static_cast<int>(std::lround(y0 + (y1 - y0) * t));
      // An even thickness leans up and left: thick 2 covers x - 1 to x, thick 1 just x.
      Rect(x - thick / 2, y - thick / 2, x + (thick - 1) / 2, y + (thick - 1) / 2, c);
    }
  }
  // Text at scale s (pixels per font pixel), top-left at (x, y).
  int Text(int x, int y, const std::string& s, uint32_t c, int scale = 1) {
    for (char ch : s) {
      // The cast to unsigned char is needed because toupper is undefined for negative char values.
      // Lower case shares the capital glyphs.
      auto it = Glyphs().find(static_cast<char>(std::toupper(static_cast<unsigned char>(ch))));
      if (it != Glyphs().end())
        for (int r = 0; r < 7; ++r)
          for (int k = 0; k < 5; ++k)
            if (it->second[r * 5 + k] == '#') Rect(x + k * scale, y + r * scale, x + k * scale + scale - 1, y + r * scale + scale - 1, c);
      // Five pixels of glyph plus one of spacing. Characters without a glyph, the space among
      // them, still advance and leave a blank.
      x += 6 * scale;
    }
    return x;
  }
};

std::string Number(double v) {
  char buf[32];
  // Near-whole values lose their decimals: 10 gives "10", 2.5 gives "2.50".
  if (std::abs(v - std::round(v)) < 1e-9) std::snprintf(buf, sizeof buf, "%.0f", v);
  else std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

} // namespace

bool WriteChartPng(const std::string& path, const Chart& chart, std::string& error) {
  Canvas cv;
  const int plotW = kWidth - kLeft - kRight, plotH = kHeight - kTop - kBottom;
  size_t count = 0;
  for (const Series& s : chart.series) count = std::max(count, s.y.size());
  // Stops here because tx and the pack lines divide by count.
  if (count == 0) {
    error = "a chart without points";
    return false;
  }
  // The half step centres a point in its slot: with 1000 levels a slot is 1.11 pixels wide, so
  // level 0 lands at 70.555.
  auto tx = [&](double i) { return kLeft + (i + 0.5) * plotW / double(count); };
  auto ty = [&](double v) {
    // The floor keeps zero and negative values out of the logarithm. A log chart needs yMin above
    // zero, and either scale needs yMax different from yMin.
    double a = chart.logY ? std::log(std::max(v, 1e-9)) : v;
    double lo = chart.logY ? std::log(chart.yMin) : chart.yMin, hi = chart.logY ? std::log(chart.yMax) : chart.yMax;
    // Values outside the range are pinned to the plot's edge. On a log axis from 1 to 100, 10
    // gives t = 0.5 and y = 200.
    double t = std::clamp((a - lo) / (hi - lo), 0.0, 1.0);
    return kTop + (1 - t) * plotH;
  };
  // Grid, packs and axes.
  for (double t : chart.yTicks) {
    int y = static_cast<int>(std::lround(ty(t)));
    cv.Line(kLeft, y, kLeft + plotW, y, 0xE4E4E4);
    std::string label = Number(t);
    // Right-aligns the label 8 pixels before the axis, at 6 pixels a character; y - 3 centres the
    // 7-pixel glyphs on the tick.
    cv.Text(kLeft - 8 - 6 * static_cast<int>(label.size()), y - 3, label, 0x444444);
  }
  // The inclusive bound also draws the closing line when count is a multiple of 100: 1000 levels
  // give 11 lines but 10 labels.
  for (size_t p = 0; p <= count / 100; ++p) {
    double x = kLeft + double(p * 100) * plotW / double(count);
    cv.Line(x, kTop, x, kTop + plotH, p == 0 ? 0x444444 : 0xC8C8C8);
    if (p * 100 < count) cv.Text(static_cast<int>(x) + 34, kTop + plotH + 10, "PACK " + std::to_string(p), 0x444444);
  }
  cv.Line(kLeft, kTop + plotH, kLeft + plotW, kTop + plotH, 0x444444);
  cv.Text(kLeft, 12, chart.title, 0x202020, 2);
  // Series: dots first, lines over them.
  for (int pass = 0; pass < 2; ++pass)
    for (const Series& s : chart.series) {
      if (s.dots != (pass == 0)) continue;
      bool have = false;
      double px = 0, py = 0;
      for (size_t i = 0; i < s.y.size(); ++i) {
        if (std::isnan(s.y[i])) {
          // A NaN breaks the line, so the next valid point starts a new stretch instead of being
          // joined across the gap.
          have = false;
          continue;
        }
        double x = tx(double(i)), y = ty(s.y[i]);
        if (s.dots) cv.Rect(int(x) - 1, int(y) - 1, int(x) + 1, int(y) + 1, s.colour);
        else if (have) cv.Line(px, py, x, y, s.colour, 2);
        px = x, py = y, have = true;
      }
    }
  // Legend, top right.
  int lx = kLeft + plotW - 10;
  // Placed from the right edge leftwards, so walking the series backwards makes the legend read in
  // series order.
  for (auto it = chart.series.rbegin(); it != chart.series.rend(); ++it) {
    lx -= 6 * static_cast<int>(it->label.size()) + 30;
    cv.Rect(lx, 16, lx + 14, 22, it->colour);
    cv.Text(lx + 20, 15, it->label, 0x202020);
  }

  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 24, SDL_PIXELFORMAT_RGB24);
  if (!surface) {
    error = std::string("cannot make a surface: ") + SDL_GetError();
    return false;
  }
  auto* bytes = static_cast<uint8_t*>(surface->pixels);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      uint32_t c = cv.px[y * kWidth + x];
      // Rows are stepped by pitch because SDL may pad them beyond 3 * kWidth bytes.
      uint8_t* p = bytes + y * surface->pitch + x * 3;
      p[0] = uint8_t(c >> 16), p[1] = uint8_t(c >> 8), p[2] = uint8_t(c);
    }
  int rc = IMG_SavePNG(surface, path.c_str());
  SDL_FreeSurface(surface);
  if (rc != 0) {
    error = "cannot write " + path + ": " + IMG_GetError();
    return false;
  }
  return true;
}

} // namespace levelgen
