// levelgen [--out DIR] [--seed N] [--show ID]...
// Writes the level text resources (default: the source tree's resources/Level) and prints a
// per-pack summary; --show prints levels as text instead of writing anything.
#include "LevelDesign.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  std::string out = LEVELGEN_DEFAULT_OUT;
  uint64_t seed = levelgen::kDefaultSeed;
  std::vector<int> show;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    bool hasValue = i + 1 < argc;
    try {
      if (arg == "--out" && hasValue) out = argv[++i];
      else if (arg == "--seed" && hasValue) seed = std::stoull(argv[++i], nullptr, 0);
      else if (arg == "--show" && hasValue) show.push_back(std::stoi(argv[++i]));
      else {
        std::fprintf(stderr, "usage: levelgen [--out DIR] [--seed N] [--show ID]...\n");
        return 2;
      }
    } catch (const std::exception&) {
      std::fprintf(stderr, "levelgen: bad number for %s\n", arg.c_str());
      return 2;
    }
  }
  try {
    if (!show.empty()) {
      for (int id : show) std::fputs(levelgen::AsciiView(levelgen::GenerateLevel(id, seed)).c_str(), stdout);
      return 0;
    }
    std::vector<levelgen::Level> levels = levelgen::GenerateAll(seed);
    std::string error;
    if (!levelgen::WriteResources(out, levelgen::Render(levels), error)) {
      std::fprintf(stderr, "levelgen: %s\n", error.c_str());
      return 1;
    }
    std::fputs(levelgen::Summary(levels).c_str(), stdout);
    std::printf("wrote %d levels to %s\n", static_cast<int>(levels.size()), out.c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "levelgen: %s\n", e.what());
    return 1;
  }
  return 0;
}
