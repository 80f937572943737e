// A small chart writer for the balance report: series over the 1000 levels drawn into an RGB canvas
// with its own 5x7 pixel font and saved as PNG through SDL_image.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace levelgen {

struct Series {
  std::string label;
  uint32_t colour = 0x000000; // 0xRRGGBB
  std::vector<double> y;      // one value per level; NaN: no point
  bool dots = false;          // dots instead of a line
};

struct Chart {
  std::string title;
  std::string yLabel;
  bool logY = false;
  double yMin = 0, yMax = 1;
  std::vector<double> yTicks;
  std::vector<Series> series;
};

// Writes the chart (levels on x, packs marked) to a PNG file; false with error on failure.
bool WriteChartPng(const std::string& path, const Chart& chart, std::string& error);

} // namespace levelgen
