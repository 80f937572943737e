// Level catalogue generator.
//
// How a level is made
//   1. A plan from the level id: pack p = id / 100, position t = (id % 100) / 99 in the pack. Row
//      count and the largest designed value grow with t inside a pack and from pack to pack (tables
//      kRowMin/kRowMax, kValueMin/kValueMax). Levels come in blocks of ten: the tenth is a longer,
//      harder "boss", the first of the next block eases off. Positions 6, 20, 34, ... in each pack
//      are colourful pictures (ids below are level ids, 0-based).
//   2. A shape mask from one or (for long levels) several stacked patterns: walls with channels,
//      checkerboards, stripes, pillars, diamonds, pyramids, zig-zags, waves, spirals, clusters,
//      mirrored noise, vaults, crosses, rings, chevrons, tunnels, pictograms. Patterns unlock one
//      after another through the first pack.
//   3. Triangle bricks bevel the mask's outer corners (from id 8 on), so diamonds and pyramids
//      get real slopes.
//   4. Values: designed maximum x pattern weight x a ramp over the rows (the first rows of a long
//      level are light, because they start only two turns away from the dead line) x jitter.
//   5. Items and special bricks from the kinds unlocked so far (table kUnlocks); the level that
//      introduces a kind shows three of it low on the board.
//
// How ball count and target score are chosen (to be calibrated by real play)
//   Simulate() is a coarse turn model, not physics. Each turn every ball is worth
//   share x (1 + 9 x openness) hits, where openness is the part of the field (lowest live brick up
//   to the newest floor) that a ball can get into from below through gaps: a ball in front of a
//   closed wall hits once and falls back, one that finds a way in among the bricks keeps
//   bouncing. The hits go greedily to the lowest row (the bricks about to cross the dead line),
//   cheapest brick first. Items the balls can get to are collected at the start of the turn: +1
//   ball from the next turn on, extra life +30% hits and decoy +20% hits for that turn, lasers
//   hit every brick of their lines once per fifth of the balls. Special bricks break their
//   neighbourhood as in the game. The k-th brick broken in a turn scores 10 x k. Floors arrive as
//   on the board (11 at the start, one per turn) and a brick 13 floors below the newest one loses.
//   Ball count: the smallest count with which the model wins when an ordinary player lands only
//   a share of the hits (0.3 on the very first level rising to 0.5 by level 10, then 0.5 in the
//   first pack up to 0.815 in the last), but at least half the largest brick value, at least 12
//   on id 0 (falling by 0.5 a level to id 9) and at least 5 elsewhere; rounded up to a multiple of 5
//   above 20 and of 10 above 100. A level whose count would pass its pack's cap has its values
//   scaled down (x0.8 a step) until it fits.
//   Target score (the three-star score): 75% of the score of the model's skilled player (share
//   1.0) with that ball count, rounded down to tens, never below 30.
#include "LevelDesign.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>

namespace levelgen {

bool IsBrickCode(int code) { return code == 1 || (code >= -4 && code <= -1) || (code >= 15 && code <= 18); }
bool IsSpecialBrick(int code) { return code >= 15 && code <= 18; }
bool IsItemCode(int code) { return code == 2 || code == 3 || (code >= 5 && code <= 14); }

int RoundBalls(double n) {
  int b = static_cast<int>(std::ceil(n));
  if (b <= 20) return std::max(b, 3);
  if (b <= 100) return (b + 4) / 5 * 5;
  return (b + 9) / 10 * 10;
}

namespace {

// ---------------------------------------------------------------------------------------------
// Random numbers

struct Rng {
  uint64_t state;
  explicit Rng(uint64_t seed) : state(seed) {}
  uint64_t Next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  int Below(int n) { return n <= 1 ? 0 : static_cast<int>(Next() % static_cast<uint64_t>(n)); }
  int Range(int lo, int hi) { return hi <= lo ? lo : lo + Below(hi - lo + 1); } // inclusive
  double Unit() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }
  bool Chance(double p) { return Unit() < p; }
};

uint64_t Mix(uint64_t a, uint64_t b) {
  Rng r(a ^ (b * 0xD1B54A32D192ED03ULL + 0x8CB92BA72F3D8DD7ULL));
  r.Next();
  return r.Next();
}

double Lerp(double a, double b, double t) { return a + (b - a) * t; }

// ---------------------------------------------------------------------------------------------
// Progression tables

const int kRowMin[10] = {5, 7, 8, 9, 10, 11, 12, 14, 15, 16};
const int kRowMax[10] = {12, 15, 18, 20, 23, 26, 29, 32, 35, 40};
const int kValueMin[10] = {3, 12, 24, 38, 55, 75, 100, 125, 150, 180};
const int kValueMax[10] = {15, 34, 58, 85, 115, 150, 190, 230, 270, 320};

// First level id on which each item or special brick kind may appear.
struct Unlock {
  int code;
  int level;
};
const Unlock kUnlocks[] = {
    {kAddBall, 0},        {kCoin, 5},           {kRowLaser, 12},      {kColumnLaser, 18},
    {kCrossLaser, 26},    {kBomb, 35},          {kDoubleLife, 45},    {kRowBreaker, 55},
    {kColumnBreaker, 65}, {kDecoy, 75},         {kShuffle, 85},       {kCrossBreaker, 95},
    {kRowLaserAlt, 100},  {kColumnLaserAlt, 110}, {kCrossLaserAlt, 120}, {kDecoyAlt, 130},
};
constexpr int kBevelFrom = 8;

bool Unlocked(int code, int id) {
  for (const Unlock& u : kUnlocks)
    if (u.code == code) return id >= u.level;
  return false;
}
bool IntroducedAt(int code, int id) {
  for (const Unlock& u : kUnlocks)
    if (u.code == code) return u.level == id && id > 0;
  return false;
}

struct Plan {
  int id = 0, pack = 0, index = 0;
  double t = 0;
  int rows = 5;
  int vmax = 3;
  bool colourful = false;
  bool boss = false;
};

bool IsColourfulIndex(int index) { return index % 14 == 6; }

Plan MakePlan(int id, Rng& rng) {
  Plan p;
  p.id = id;
  p.pack = id / kPackSize;
  p.index = id % kPackSize;
  p.t = p.index / 99.0;
  p.colourful = IsColourfulIndex(p.index);
  int block = p.index % 10;
  p.boss = block == 9;
  double rows = Lerp(kRowMin[p.pack], kRowMax[p.pack], p.t) + rng.Range(-2, 1);
  double vmax = Lerp(kValueMin[p.pack], kValueMax[p.pack], p.t) * (0.92 + 0.16 * rng.Unit());
  if (p.boss) {
    rows = rows * 1.2 + 2;
    vmax *= 1.15;
  } else if (block == 0 && p.index > 0) {
    rows -= 1;
    vmax *= 0.9;
  }
  if (p.index == 99) rows = kRowMax[p.pack] + 2; // every pack ends on its longest level
  p.rows = std::clamp(static_cast<int>(std::lround(rows)), kMinRows, kMaxRows);
  p.vmax = std::max(1, static_cast<int>(std::lround(vmax)));
  if (id < 3) { // the first lessons: short, soft
    p.rows = 5 + id / 2;
    p.vmax = 3 + id;
  }
  return p;
}

// ---------------------------------------------------------------------------------------------
// Shape masks

struct Cell {
  double w = 0; // 0 = empty, else relative strength
  int shape = 0; // 0 = square (bevel may change it), else a fixed triangle code
  bool slot = false; // preferred place for an item
  uint32_t colour = 0xFFFFFF;
};
using Mask = std::vector<std::array<Cell, kColumns>>;

enum class Pattern {
  Stripes, Pyramid, WallGaps, Checker, Columns, SymNoise, Diamonds, Zigzag, Chevron, Clusters,
  Wave, Vaults, Rings, Cross, Spiral, Tunnel, Pictogram, Count
};
struct PatternInfo {
  const char* name;
  int unlock;
  bool sloped; // bevels look right on it
};
const PatternInfo kPatterns[] = {
    {"stripes", 0, false},   {"pyramid", 0, true},   {"wall", 1, false},
    {"checker", 2, false},   {"pillars", 3, false},  {"mirror", 4, false},
    {"diamonds", 8, true},   {"zigzag", 10, true},   {"chevron", 14, true},
    {"clusters", 16, false}, {"wave", 20, true},     {"vaults", 25, false},
    {"rings", 30, false},    {"cross", 35, true},    {"spiral", 40, false},
    {"tunnel", 45, false},   {"pictogram", 50, true},
};
constexpr int kPatternCount = static_cast<int>(Pattern::Count);

// Integer wave, amplitude 2, period 16.
const int kWave[16] = {0, 1, 1, 2, 2, 2, 1, 1, 0, -1, -1, -2, -2, -2, -1, -1};

// 9x9 square spiral, top row first.
const char* const kSpiral[9] = {
    "#########", "........#", "#######.#", "#.....#.#", "#.###.#.#",
    "#.#...#.#", "#.#####.#", "#.......#", "#########",
};

void Put(Mask& m, int r, int c, double w) {
  if (r < 0 || r >= static_cast<int>(m.size()) || c < 0 || c >= kColumns) return;
  m[r][c].w = w;
}

int TriWave(int x, int amp) { // -amp..amp, period 4*amp
  int period = 4 * amp;
  int k = ((x % period) + period) % period;
  if (k <= amp) return k;
  if (k <= 3 * amp) return 2 * amp - k;
  return k - 4 * amp;
}

// ---------------------------------------------------------------------------------------------
// Pictures: 9 columns, top row first; '.' is empty.

struct Picture {
  const char* name;
  char primary; // the colour swapped in variants
  std::vector<const char*> rows;
};

uint32_t PaletteColour(char ch) {
  switch (ch) {
    case 'R': return 0xE53935; case 'P': return 0xF48FB1; case 'W': return 0xFAFAFA;
    case 'K': return 0x263238; case 'Y': return 0xFDD835; case 'O': return 0xFB8C00;
    case 'G': return 0x43A047; case 'L': return 0x9CCC65; case 'N': return 0x8D6E63;
    case 'B': return 0x1E88E5; case 'C': return 0x4FC3F7; case 'S': return 0xFFE0B2;
    case 'V': return 0x8E24AA; case 'A': return 0x90A4AE; case 'D': return 0x2E7D32;
    case 'T': return 0xD7CCC8; case 'M': return 0xC62828;
    default: return 0xFFFFFF;
  }
}

const std::vector<Picture>& Pictures() {
  static const std::vector<Picture> pics = {
      {"heart", 'R', {".RR...RR.", "RWRR.RRRR", "RRRRRRRRR", "RRRRRRRRR", ".RRRRRRR.", "..RRRRR..",
                      "...RRR...", "....R...."}},
      {"mushroom", 'R', {"...RRR...", ".RRWWRRR.", "RRWWRRWWR", "RRRRRRWWR", "RWWRRRRRR",
                         ".SSSSSSS.", "..SKSKS..", "..SSSSS..", "...SSS..."}},
      {"flower", 'P', {"..P.P.P..", ".PPPPPPP.", "..PYYYP..", ".PPYOYPP.", "..PYYYP..",
                       ".PPPPPPP.", "..P.P.P..", "....G....", "..LLG....", "...LG.LL.",
                       "....GLL..", "....G...."}},
      {"fish", 'B', {"....BB...", "..BBBBB.B", ".BKBBBBBB", "BBBBBCBBB", ".BBBBBBBB", "..BBBBB.B",
                     "....BB..."}},
      {"star", 'Y', {"....Y....", "...YYY...", "YYYYYYYYY", ".YYYOYYY.", "..YYYYY..", ".YYY.YYY.",
                     ".YY...YY."}},
      {"smiley", 'Y', {"..YYYYY..", ".YYYYYYY.", "YYKYYYKYY", "YYKYYYKYY", "YYYYYYYYY",
                       "YKYYYYYKY", "YYKKKKKYY", ".YYYYYYY.", "..YYYYY.."}},
      {"apple", 'R', {".....L...", "....NLL..", ".RRRNRRR.", "RRRRRRRRR", "RWRRRRRRR", "RWRRRRRRR",
                      "RRRRRRRRR", ".RRRRRRR.", "..RR.RR.."}},
      {"house", 'R', {"....R....", "...RRR...", "..RRRRR..", ".RRRRRRR.", "RRRRRRRRR", ".TTTTTTT.",
                      ".TCCTNNT.", ".TCCTNNT.", ".TTTTNNT."}},
      {"tree", 'G', {"....G....", "...GGG...", "..GGLGG..", "...GGG...", "..GGGGG..", ".GLGGGLG.",
                     "GGGGGGGGG", "....N....", "....N...."}},
      {"cherry", 'R', {"......G..", ".....GG..", "....G.G..", "...G...G.", "..G....G.", ".RR...RR.",
                       "RWRR.RWRR", "RRRR.RRRR", ".RR...RR."}},
      {"umbrella", 'B', {"....B....", "..BBBBB..", ".BBBBBBB.", "BBBBBBBBB", "B.B.N.B.B", "....N....",
                         "....N....", "..N.N....", "...N....."}},
      {"rocket", 'R', {"....R....", "...RRR...", "...WWW...", "..WWCWW..", "..WCCCW..", "..WWCWW..",
                       "..WWWWW..", ".RWWWWWR.", "RR.WWW.RR", "R..O.O..R", "...OYO..."}},
      {"cup", 'N', {"..A.A.A..", "...A.A...", "NNNNNNN..", "NTTTTTNNN", "NTTTTTN.N", "NTTTTTNNN",
                    ".NTTTN...", "..NNN...."}},
      {"boat", 'R', {"....R....", "....RR...", "....RRR..", "....RRRR.", "....N....", "NNNNNNNNN",
                     ".NNNNNNN.", "CCBCCBCCB"}},
      {"sun", 'O', {"Y...Y...Y", ".Y..Y..Y.", "...OOO...", "..OOOOO..", "YYOOOOOYY", "..OOOOO..",
                    "...OOO...", ".Y..Y..Y.", "Y...Y...Y"}},
      {"moon", 'Y', {"...YYYY..", "..YYY....", ".YYY.....", ".YYY...Y.", ".YYY.....", ".YYY.....",
                     "..YYY....", "...YYYY.."}},
      {"cactus", 'G', {"....G....", "...GGG...", "...GGG.G.", "G..GGG.G.", "G..GGGGG.", "GGGGGG...",
                       "...GGG...", "...GGG...", "..OOOOO..", "...OOO..."}},
      {"butterfly", 'V', {"VV.....VV", "VPV.K.VPV", "VVVVKVVVV", ".VVVKVVV.", ".VVVKVVV.",
                          "VPVVKVVPV", "VVV...VVV", "VV.....VV"}},
      {"icecream", 'P', {"...PPP...", "..PPWPP..", ".PPPPPPP.", ".CCCCCCC.", "..CCCCC..", ".TTTTTTT.",
                         "..TNTNT..", "..TTTTT..", "...TNT...", "...TTT...", "....T...."}},
      {"gem", 'B', {".CCCCCCC.", "CCWCCCWCC", "BBBBBBBBB", ".BBBBBBB.", "..BBBBB..", "...BBB...",
                    "....B...."}},
      {"snowman", 'W', {"...KKK...", "..KKKKK..", "...WWW...", "..WKWKW..", "..WWOWW..", "...WWW...",
                        "..WWKWW..", ".WWWWWWW.", "WWWWKWWWW", ".WWWWWWW.", "..WWWWW.."}},
      {"cat", 'O', {"O.......O", "OO.....OO", "OOOOOOOOO", "OKOOOOOKO", "OOOOPOOOO", "OWOOOOOWO",
                    ".OOOOOOO.", "..OOOOO.."}},
      {"balloon", 'R', {"..RRRR...", ".RRRRRR..", "RWRRRRRR.", "RWRRRRRR.", "RRRRRRRR.", ".RRRRRR..",
                        "..RRRR...", "...RR....", "....A....", "...A.....", "....A...."}},
      {"crab", 'R', {"RR.....RR", "R.R...R.R", "..RKRKR..", "..RRRRR..", ".RRRRRRR.", "R.RRRRR.R",
                     ".R.R.R.R."}},
      {"duck", 'Y', {"...YYY...", "..YYKYO..", "..YYYYOO.", "...YYY...", "YYYYYYY..", "YYYYYYYY.",
                     ".YYYYYYY.", "..YYYYY..", "CCCCCCCCC"}},
  };
  return pics;
}

const char kVariantColours[] = {'B', 'V', 'O', 'G', 'P', 'R', 'C', 'M'};

// Appends a picture (mirrored and recoloured by variant) to rows, given top row first.
void DrawPicture(const Picture& pic, int variant, bool mirror, std::vector<std::array<Cell, kColumns>>& topFirst) {
  char swap = pic.primary;
  if (variant > 0) {
    swap = kVariantColours[(variant * 3 + pic.name[0]) % 8];
    if (swap == pic.primary) swap = kVariantColours[(variant * 3 + pic.name[0] + 1) % 8];
  }
  for (const char* line : pic.rows) {
    std::array<Cell, kColumns> row{};
    for (int c = 0; c < kColumns; ++c) {
      char ch = line[mirror ? kColumns - 1 - c : c];
      if (ch == '.') continue;
      if (ch == pic.primary) ch = swap;
      uint32_t col = PaletteColour(ch);
      int lum = static_cast<int>(((col >> 16) & 0xFF) * 3 + ((col >> 8) & 0xFF) * 6 + (col & 0xFF)) / 10;
      row[c].w = 0.75 + 0.45 * (255 - lum) / 255.0; // dark outlines a little tougher
      row[c].colour = col;
    }
    topFirst.push_back(row);
  }
}

// ---------------------------------------------------------------------------------------------
// Pattern painters: fill rows [r0, r0 + h) of m.

void PaintPicture(Mask& m, int r0, int h, Rng& rng, bool keepColours) {
  const auto& pics = Pictures();
  std::vector<std::array<Cell, kColumns>> topFirst;
  while (static_cast<int>(topFirst.size()) < h) {
    if (!topFirst.empty()) topFirst.push_back({});
    DrawPicture(pics[rng.Below(static_cast<int>(pics.size()))], rng.Below(3), rng.Chance(0.5), topFirst);
  }
  for (int j = 0; j < h; ++j) {
    // bottom of the segment = last drawn row that fits
    const auto& src = topFirst[h - 1 - j];
    for (int c = 0; c < kColumns; ++c) {
      m[r0 + j][c] = src[c];
      if (!keepColours) m[r0 + j][c].colour = 0xFFFFFF;
    }
  }
}

void Paint(Pattern pat, Mask& m, int r0, int h, Rng& rng) {
  auto put = [&](int j, int c, double w) { if (j >= 0 && j < h) Put(m, r0 + j, c, w); };
  switch (pat) {
    case Pattern::Stripes: {
      int period = rng.Range(2, 3);
      int thick = period == 3 ? rng.Range(1, 2) : 1;
      int gapMode = rng.Below(3); // 0 none, 1 alternate ends, 2 centre
      for (int j = 0; j < h; ++j) {
        if (j % period >= thick) continue;
        int band = j / period;
        for (int c = 0; c < kColumns; ++c) {
          if (gapMode == 1 && c == (band % 2 ? 8 : 0)) continue;
          if (gapMode == 2 && c == 4 && band % 2) continue;
          put(j, c, band % 2 ? 0.8 : 1.0);
        }
      }
      break;
    }
    case Pattern::Pyramid: {
      int mode = rng.Below(3); // 0 up, 1 inverted, 2 twin
      int hb = mode == 2 ? 3 : 5;
      for (int j = 0; j < h; ++j) {
        int jb = j % (hb + 1);
        if (jb == hb) continue;
        for (int c = 0; c < kColumns; ++c) {
          if (mode == 2) {
            int centre = c < 4 ? 2 : 6;
            if (c == 4) continue;
            if (std::abs(c - centre) <= 2 - jb) put(j, c, 1.0 - 0.1 * jb);
          } else {
            int half = mode == 0 ? 4 - jb : jb;
            if (std::abs(c - 4) <= half) put(j, c, 0.7 + 0.3 * (4 - std::abs(c - 4)) / 4.0);
          }
        }
      }
      break;
    }
    case Pattern::WallGaps: {
      int width = rng.Range(1, 2);
      bool twin = rng.Chance(0.4);
      int g = rng.Below(kColumns - width + 1);
      for (int j = 0; j < h; ++j) {
        for (int c = 0; c < kColumns; ++c) {
          bool gap = c >= g && c < g + width;
          if (twin) gap = gap || (8 - c >= g && 8 - c < g + width);
          if (!gap) put(j, c, j % 2 ? 0.85 : 1.0);
        }
        g = std::clamp(g + rng.Range(-1, 1), 0, kColumns - width);
      }
      break;
    }
    case Pattern::Checker: {
      bool blocks = rng.Chance(0.4);
      int phase = rng.Below(2);
      for (int j = 0; j < h; ++j)
        for (int c = 0; c < kColumns; ++c) {
          int a = blocks ? (j / 2 + c / 2) : (j + c);
          if ((a + phase) % 2 == 0) put(j, c, 1.0);
        }
      break;
    }
    case Pattern::Columns: {
      static const int sets[5][9] = {
          {1, 0, 1, 0, 1, 0, 1, 0, 1}, {0, 1, 0, 1, 0, 1, 0, 1, 0}, {1, 1, 0, 1, 0, 1, 0, 1, 1},
          {1, 1, 0, 0, 1, 0, 0, 1, 1}, {0, 1, 1, 0, 1, 0, 1, 1, 0}};
      const int* s = sets[rng.Below(5)];
      int breakEvery = rng.Range(4, 6);
      for (int j = 0; j < h; ++j) {
        if (j % breakEvery == breakEvery - 1) continue;
        for (int c = 0; c < kColumns; ++c)
          if (s[c]) put(j, c, 0.8 + 0.05 * (4 - std::abs(c - 4)));
      }
      break;
    }
    case Pattern::SymNoise: {
      double density = 0.45 + 0.25 * rng.Unit();
      for (int j = 0; j < h; ++j)
        for (int c = 0; c <= 4; ++c)
          if (rng.Chance(density)) {
            double w = 0.7 + 0.5 * rng.Unit();
            put(j, c, w);
            put(j, 8 - c, w);
          }
      break;
    }
    case Pattern::Diamonds: {
      bool small = rng.Chance(0.4) || h < 7;
      if (!small) {
        int radius = std::min(4, (h - 1) / 2);
        int period = 2 * radius + 2;
        for (int j = 0; j < h; ++j) {
          int jb = j % period;
          if (jb > 2 * radius) continue;
          for (int c = 0; c < kColumns; ++c) {
            int d = std::abs(c - 4) + std::abs(jb - radius);
            if (d <= radius) put(j, c, 0.6 + 0.5 * (radius - d) / radius);
          }
        }
      } else {
        for (int j = 0; j < h; ++j) {
          int band = j / 6, jb = j % 6;
          if (jb == 5) continue;
          for (int c = 0; c < kColumns; ++c) {
            const int centres[2][3] = {{2, 6, 99}, {0, 4, 8}};
            for (int centre : centres[band % 2]) {
              int d = std::abs(c - centre) + std::abs(jb - 2);
              if (d <= 2) put(j, c, 0.7 + 0.2 * (2 - d));
            }
          }
        }
      }
      break;
    }
    case Pattern::Zigzag: {
      int amp = rng.Range(2, 4);
      int half = amp >= 3 ? 1 : rng.Below(2);
      bool mirrored = rng.Chance(0.5);
      int phase = rng.Below(4 * amp);
      for (int j = 0; j < h; ++j) {
        int x = 4 + TriWave(j + phase, amp);
        for (int c = 0; c < kColumns; ++c) {
          if (std::abs(c - x) <= half) put(j, c, 1.0);
          if (mirrored && std::abs(c - (8 - x)) <= half) put(j, c, 1.0);
        }
      }
      break;
    }
    case Pattern::Chevron: {
      int period = rng.Range(3, 4);
      int thick = rng.Range(1, 2);
      bool up = rng.Chance(0.5);
      for (int j = 0; j < h; ++j)
        for (int c = 0; c < kColumns; ++c) {
          int a = up ? j + std::abs(c - 4) : j + 8 - std::abs(c - 4);
          if (a % period < thick) put(j, c, 0.8 + 0.05 * std::abs(c - 4));
        }
      break;
    }
    case Pattern::Clusters: {
      bool sym = rng.Chance(0.6);
      int n = std::max(2, h * 9 / 10);
      for (int i = 0; i < n; ++i) {
        int cj = rng.Below(h), cc = rng.Below(kColumns);
        int kind = rng.Below(3);
        auto stamp = [&](int c0) {
          if (kind == 0) { // plus
            put(cj, c0, 1.2); put(cj + 1, c0, 1.0); put(cj - 1, c0, 1.0); put(cj, c0 + 1, 1.0); put(cj, c0 - 1, 1.0);
          } else if (kind == 1) { // 2x2
            put(cj, c0, 1.0); put(cj + 1, c0, 1.0); put(cj, c0 + 1, 1.0); put(cj + 1, c0 + 1, 1.0);
          } else { // 3-wide bar with a knob
            put(cj, c0 - 1, 0.9); put(cj, c0, 1.1); put(cj, c0 + 1, 0.9); put(cj + 1, c0, 1.0);
          }
        };
        stamp(cc);
        if (sym) stamp(8 - cc - (kind == 1 ? 1 : 0));
      }
      break;
    }
    case Pattern::Wave: {
      int period = rng.Range(5, 6);
      int thick = period - 3;
      int phase = rng.Below(16);
      int step = rng.Range(1, 2);
      for (int j = 0; j < h; ++j)
        for (int c = 0; c < kColumns; ++c) {
          int off = kWave[(c * step + phase) % 16];
          if (((j + off) % period + period) % period < thick) put(j, c, 1.0);
        }
      break;
    }
    case Pattern::Vaults: {
      for (int j = 0; j < h; ++j) {
        int jb = j % 4;
        if (jb == 3) continue;
        int band = j / 4;
        for (int box = 0; box < 3; ++box) {
          if ((band + box) % 4 == 3) continue; // leave a box out now and then
          for (int dc = 0; dc < 3; ++dc) {
            int c = box * 3 + dc;
            if (jb == 1 && dc == 1) {
              m[r0 + j][c].slot = true;
              continue;
            }
            put(j, c, 1.0);
          }
        }
      }
      break;
    }
    case Pattern::Rings: {
      for (int j = 0; j < h; ++j) {
        int jb = j % 10;
        if (jb == 9) continue;
        for (int c = 0; c < kColumns; ++c) {
          int ring = std::min({c, 8 - c, jb, 8 - jb});
          if (ring % 2 == 0) put(j, c, 0.7 + 0.15 * ring);
        }
      }
      break;
    }
    case Pattern::Cross: {
      bool framed = rng.Chance(0.5);
      for (int j = 0; j < h; ++j) {
        int jb = j % 9;
        for (int c = 0; c < kColumns; ++c) {
          if (c == jb || c == 8 - jb) put(j, c, 1.1);
          else if (framed && (c == 0 || c == 8)) put(j, c, 0.7);
        }
      }
      break;
    }
    case Pattern::Spiral: {
      int gap = rng.Below(2);
      for (int j = 0; j < h; ++j) {
        int period = 9 + gap;
        int jb = j % period;
        if (jb >= 9) continue;
        bool mirror = (j / period) % 2 == 1;
        const char* line = kSpiral[8 - jb];
        for (int c = 0; c < kColumns; ++c)
          if (line[mirror ? 8 - c : c] == '#') put(j, c, 1.0);
      }
      break;
    }
    case Pattern::Tunnel: {
      for (int j = 0; j < h; ++j)
        for (int c = 0; c < kColumns; ++c) put(j, c, 0.8 + 0.2 * ((j + c) % 3 == 0));
      int x = rng.Below(8);
      for (int j = 0; j < h; ++j) {
        m[r0 + j][x].w = 0;
        m[r0 + j][x + 1].w = 0;
        if (rng.Chance(0.15)) { // a side pocket
          int side = rng.Chance(0.5) ? x - 1 : x + 2;
          if (side >= 0 && side < kColumns) m[r0 + j][side].slot = true, m[r0 + j][side].w = 0;
        }
        x = std::clamp(x + rng.Range(-1, 1), 0, 7);
      }
      break;
    }
    case Pattern::Pictogram:
      PaintPicture(m, r0, h, rng, false);
      break;
    case Pattern::Count:
      break;
  }
}

std::vector<Pattern> Candidates(int id) {
  std::vector<Pattern> out;
  for (int i = 0; i < kPatternCount; ++i)
    if (kPatterns[i].unlock <= id) out.push_back(static_cast<Pattern>(i));
  return out;
}

Pattern PickPattern(int id, uint64_t seed, uint64_t salt) {
  std::vector<Pattern> cands = Candidates(id);
  // A pattern just unlocked is shown on its own level.
  for (Pattern p : cands)
    if (kPatterns[static_cast<int>(p)].unlock == id && salt == 0) return p;
  int n = static_cast<int>(cands.size());
  int k = static_cast<int>(Mix(seed ^ (salt * 0x51ED27ULL), static_cast<uint64_t>(id)) % static_cast<uint64_t>(n));
  if (salt == 0 && id > 0) {
    std::vector<Pattern> prev = Candidates(id - 1);
    int kp = static_cast<int>(Mix(seed, static_cast<uint64_t>(id - 1)) % prev.size());
    if (cands[k] == prev[kp]) k = (k + 1) % n; // no twice the same look in a row
  }
  return cands[k];
}

// Turns exposed outer corners into triangles whose slope faces the open side.
void Bevel(Mask& m, double chance, Rng& rng) {
  int rows = static_cast<int>(m.size());
  auto filled = [&](int r, int c) {
    if (c < 0 || c >= kColumns) return true; // side walls count as solid
    if (r < 0 || r >= rows) return false;
    return m[r][c].w > 0;
  };
  std::vector<std::array<int, kColumns>> out(rows);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < kColumns; ++c) {
      out[r][c] = 0;
      if (m[r][c].w <= 0 || m[r][c].shape != 0) continue;
      bool up = filled(r + 1, c), down = filled(r - 1, c), left = filled(r, c - 1), right = filled(r, c + 1);
      int code = 0;
      if (!up && !left && down && right) code = kTriBottomRight;
      else if (!up && !right && down && left) code = kTriBottomLeft;
      else if (!down && !left && up && right) code = kTriTopRight;
      else if (!down && !right && up && left) code = kTriTopLeft;
      if (code != 0 && rng.Chance(chance)) out[r][c] = code;
    }
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < kColumns; ++c)
      if (out[r][c] != 0) m[r][c].shape = out[r][c];
}

// ---------------------------------------------------------------------------------------------
// Building a level

std::vector<int> SplitRows(int rows, int parts, Rng& rng) {
  std::vector<int> h(parts, rows / parts);
  for (int i = 0; i < rows % parts; ++i) h[i] += 1;
  for (int i = 0; i + 1 < parts; ++i) { // uneven sections read better
    int shift = rng.Range(-2, 2);
    if (h[i] + shift >= 5 && h[i + 1] - shift >= 5) h[i] += shift, h[i + 1] -= shift;
  }
  return h;
}

Mask BuildPatternMask(const Plan& plan, uint64_t seed, Rng& rng, std::string& name) {
  Mask m(plan.rows);
  int parts = plan.rows <= 14 ? 1 : (plan.rows + 11) / 12;
  std::vector<int> heights = SplitRows(plan.rows, parts, rng);
  int r0 = 0;
  for (int s = 0; s < parts; ++s) {
    Pattern p = PickPattern(plan.id, seed, static_cast<uint64_t>(s));
    if (plan.id < 3) p = plan.id == 1 ? Pattern::Stripes : Pattern::Pyramid;
    Paint(p, m, r0, heights[s], rng);
    if (!name.empty()) name += "+";
    name += kPatterns[static_cast<int>(p)].name;
    r0 += heights[s];
  }
  return m;
}

Mask BuildPictureMask(const Plan& plan, Rng& rng, std::string& name) {
  const auto& pics = Pictures();
  int ordinal = plan.pack * 8 + plan.index / 14;
  int first = ordinal % static_cast<int>(pics.size());
  int variant = (ordinal / static_cast<int>(pics.size())) % 3;
  std::vector<std::array<Cell, kColumns>> topFirst;
  int k = 0;
  for (;;) {
    const Picture& pic = pics[(first + 7 * k) % pics.size()];
    int need = static_cast<int>(pic.rows.size()) + (topFirst.empty() ? 0 : 1);
    if (!topFirst.empty() && static_cast<int>(topFirst.size()) + need > plan.rows) break;
    if (!topFirst.empty()) topFirst.push_back({});
    DrawPicture(pic, (variant + k) % 3, (ordinal + k) % 2 == 1, topFirst);
    if (!name.empty()) name += "+";
    name += pic.name;
    ++k;
    if (static_cast<int>(topFirst.size()) > kMaxRows - 12) break;
  }
  // Below the pictures, up to the planned height: a two-tone bank of grass, sand, water or stone
  // with a channel through it (and at least enough of it for five rows).
  static const uint32_t kBanks[4][2] = {
      {0x43A047, 0x2E7D32}, {0xD7CCC8, 0xBCAAA4}, {0x4FC3F7, 0x1E88E5}, {0x90A4AE, 0x607D8B}};
  const uint32_t* bank = kBanks[ordinal % 4];
  int bankRows = std::max(kMinRows - static_cast<int>(topFirst.size()),
                          plan.rows - static_cast<int>(topFirst.size()) - 1);
  if (bankRows > 0) {
    if (bankRows >= 2 && static_cast<int>(topFirst.size()) + bankRows + 1 <= plan.rows) topFirst.push_back({});
    int gap = rng.Below(kColumns);
    for (int i = 0; i < bankRows; ++i) {
      std::array<Cell, kColumns> row{};
      for (int c = 0; c < kColumns; ++c) {
        if (c == gap && bankRows > 1) continue;
        row[c].w = 0.8;
        row[c].colour = bank[(c + i) % 2];
      }
      topFirst.push_back(row);
      gap = std::clamp(gap + rng.Range(-1, 1), 0, kColumns - 1);
    }
  }
  Mask m(topFirst.rbegin(), topFirst.rend());
  return m;
}

double RowRamp(int r, int rows) {
  double f = rows > 1 ? static_cast<double>(r) / (rows - 1) : 1.0;
  if (rows < kStartFloors) return 0.6 + 0.4 * f;
  // Long levels start two turns from the dead line: their first rows are soft.
  double ramp = 0.25 + 0.75 * f;
  return r < 2 ? ramp * (0.6 + 0.2 * r) : ramp;
}

void MaskToLevel(const Mask& m, const Plan& plan, double valueScale, Rng& rng, Level& level) {
  int rows = static_cast<int>(m.size());
  level.type.assign(rows, Row{});
  level.value.assign(rows, Row{});
  level.colour.assign(rows, ColourRow{});
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < kColumns; ++c) {
      const Cell& cell = m[r][c];
      level.colour[r][c] = 0xFFFFFF;
      if (cell.w <= 0) continue;
      level.type[r][c] = cell.shape != 0 ? cell.shape : kBrick;
      double v = plan.vmax * valueScale * cell.w * RowRamp(r, rows) * (0.85 + 0.3 * rng.Unit());
      level.value[r][c] = std::clamp(static_cast<int>(std::lround(v)), 1,
                                     std::max(1, static_cast<int>(plan.vmax * valueScale * 1.3)));
      if (plan.colourful) level.colour[r][c] = cell.colour;
    }
}

// Cells for an item: free slots first, then empty cells, then (unless the level is a picture)
// plain bricks. Rows are restricted to [lo, hi].
bool PlaceItem(Level& level, const Mask& m, int code, int lo, int hi, bool mayReplace, Rng& rng) {
  int rows = level.Rows();
  lo = std::clamp(lo, 0, rows - 1);
  hi = std::clamp(hi, lo, rows - 1);
  std::vector<std::pair<int, int>> slots, empties, bricks;
  for (int r = lo; r <= hi; ++r)
    for (int c = 0; c < kColumns; ++c) {
      if (level.type[r][c] == kEmpty) (m[r][c].slot ? slots : empties).push_back({r, c});
      else if (level.type[r][c] == kBrick) bricks.push_back({r, c});
    }
  const std::vector<std::pair<int, int>>* pool = !slots.empty() ? &slots : !empties.empty() ? &empties : nullptr;
  if (!pool && mayReplace && !bricks.empty()) pool = &bricks;
  if (!pool) return false;
  auto [r, c] = (*pool)[rng.Below(static_cast<int>(pool->size()))];
  level.type[r][c] = code;
  level.value[r][c] = 0;
  level.colour[r][c] = 0xFFFFFF;
  return true;
}

bool PlaceSpecial(Level& level, int code, int lo, int hi, Rng& rng) {
  int rows = level.Rows();
  lo = std::clamp(lo, 0, rows - 1);
  hi = std::clamp(hi, lo, rows - 1);
  struct Spot {
    int r, c, around;
  };
  std::vector<Spot> cands;
  for (int r = lo; r <= hi; ++r)
    for (int c = 0; c < kColumns; ++c)
      if (level.type[r][c] == kBrick) {
        int around = 0;
        for (int dr = -1; dr <= 1; ++dr)
          for (int dc = -1; dc <= 1; ++dc) {
            int rr = r + dr, cc = c + dc;
            if ((dr || dc) && rr >= 0 && rr < rows && cc >= 0 && cc < kColumns && IsBrickCode(level.type[rr][cc]))
              ++around;
          }
        cands.push_back({r, c, around});
      }
  // Specials are worth more among other bricks: take the best-surrounded third.
  if (cands.empty()) return false;
  std::stable_sort(cands.begin(), cands.end(), [](const Spot& a, const Spot& b) { return a.around > b.around; });
  int keep = std::max(1, static_cast<int>(cands.size()) / 3);
  while (keep < static_cast<int>(cands.size()) && cands[keep].around == cands[keep - 1].around) ++keep;
  const Spot& s = cands[rng.Below(keep)];
  level.type[s.r][s.c] = code;
  return true;
}

void PlaceContent(const Plan& plan, const Mask& m, Level& level, Rng& rng) {
  int rows = level.Rows();
  int id = plan.id;
  bool replace = !plan.colourful;
  // Newly introduced kinds: three of them where the player meets them early.
  for (const Unlock& u : kUnlocks) {
    if (!IntroducedAt(u.code, id)) continue;
    for (int i = 0; i < 3; ++i) {
      int lo = i * rows / 6, hi = (i + 1) * rows / 4;
      if (IsSpecialBrick(u.code)) PlaceSpecial(level, u.code, lo, hi, rng);
      else PlaceItem(level, m, u.code, lo, hi, replace, rng);
    }
  }
  // Extra balls spread over the height, a few more on the first levels.
  int balls = 1 + rows / 6 + rng.Below(2) + (id < 10 ? 2 : 0);
  for (int i = 0; i < balls; ++i)
    PlaceItem(level, m, kAddBall, i * rows / balls, (i + 1) * rows / balls - 1, replace, rng);
  if (Unlocked(kCoin, id)) {
    int coins = rng.Range(0, 1 + rows / 10);
    for (int i = 0; i < coins; ++i) PlaceItem(level, m, kCoin, 0, rows - 1, replace, rng);
  }
  std::vector<int> tools;
  for (int code : {kRowLaser, kColumnLaser, kCrossLaser, kDoubleLife, kDecoy, kShuffle, kRowLaserAlt,
                   kColumnLaserAlt, kCrossLaserAlt, kDecoyAlt})
    if (Unlocked(code, id) && !IntroducedAt(code, id)) tools.push_back(code);
  if (!tools.empty()) {
    int n = rng.Range(plan.pack >= 3 ? 1 : 0, 1 + rows / 8);
    for (int i = 0; i < n; ++i)
      PlaceItem(level, m, tools[rng.Below(static_cast<int>(tools.size()))], 0, rows - 1, replace, rng);
  }
  std::vector<int> specials;
  for (int code : {kBomb, kRowBreaker, kColumnBreaker, kCrossBreaker})
    if (Unlocked(code, id) && !IntroducedAt(code, id)) specials.push_back(code);
  if (!specials.empty()) {
    int n = rng.Range(0, 1 + rows / 6 + (plan.pack >= 5 ? 1 : 0));
    if (plan.colourful) n /= 2;
    for (int i = 0; i < n; ++i)
      PlaceSpecial(level, specials[rng.Below(static_cast<int>(specials.size()))], 0, rows - 1, rng);
  }
}

// The newest floor must bring something to break, or the level would end in idle turns.
void EnsureTopRow(Level& level, int value) {
  int top = level.Rows() - 1;
  for (int c = 0; c < kColumns; ++c)
    if (IsBrickCode(level.type[top][c])) return;
  for (int c = 3; c <= 5; ++c) {
    level.type[top][c] = kBrick;
    level.value[top][c] = std::max(1, value);
    level.colour[top][c] = 0xFFFFFF;
    int& below = level.type[top - 1][c]; // a slope must not run into the new brick
    if (below == kTriBottomLeft || below == kTriBottomRight) below = kBrick;
  }
}

void EnsureTopRow(Mask& m) {
  auto& top = m.back();
  for (const Cell& cell : top)
    if (cell.w > 0) return;
  for (int c = 3; c <= 5; ++c) top[c].w = 1.0;
}

void ComputeMaxValue(Level& level) {
  level.maxValue = 0;
  for (const Row& row : level.value)
    for (int v : row) level.maxValue = std::max(level.maxValue, v);
}

int MinimumBalls(const Level& level, double hitsPerBall) {
  int hi = 1;
  while (!Simulate(level, hi, hitsPerBall).won) {
    if (hi >= (1 << 16)) return -1;
    hi *= 2;
  }
  int lo = hi / 2; // lo loses (or is 0)
  while (hi - lo > 1) {
    int mid = (lo + hi) / 2;
    if (Simulate(level, mid, hitsPerBall).won) hi = mid;
    else lo = mid;
  }
  return hi;
}

// Share of the model's hits an ordinary player is assumed to land: the ball count is the
// smallest with which the model still wins at that share.
double OrdinaryShare(const Plan& plan) {
  if (plan.pack == 0 && plan.index < 10) return 0.3 + 0.02 * plan.index;
  return 0.5 + 0.035 * plan.pack;
}

int BallCap(const Plan& plan) { return 60 + 70 * plan.pack + static_cast<int>(40 * plan.t); }

void Validate(const Level& level) {
  auto fail = [&](const std::string& what) {
    throw std::logic_error("level " + std::to_string(level.id) + ": " + what);
  };
  int rows = level.Rows();
  if (rows < kMinRows || rows > kMaxRows) fail("row count");
  if (static_cast<int>(level.value.size()) != rows || static_cast<int>(level.colour.size()) != rows) fail("grid sizes");
  int bricks = 0;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < kColumns; ++c) {
      int t = level.type[r][c], v = level.value[r][c];
      if (IsBrickCode(t) != (v > 0)) fail("value cell does not match type cell");
      if (!IsBrickCode(t) && !IsItemCode(t) && t != kEmpty) fail("unknown code");
      if (v < 0 || level.colour[r][c] > 0xFFFFFF) fail("cell range");
      bricks += IsBrickCode(t);
    }
  if (bricks == 0) fail("no bricks");
  if (level.targetScore < 3 || level.ballCount < 1) fail("balance");
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Play model

SimResult Simulate(const Level& level, int balls, double hitsPerBall) {
  const int rows = level.Rows();
  std::vector<Row> type = level.type, value = level.value;
  int index = std::min(rows, kStartFloors) - 1;
  SimResult res;
  int current = balls;
  res.maxBalls = balls;
  auto top = [&] { return std::min(index, rows - 1); };
  auto live = [&](int r, int c) {
    return r >= 0 && r <= top() && c >= 0 && c < kColumns && IsBrickCode(type[r][c]) && value[r][c] > 0;
  };
  int broken = 0;
  std::function<void(int, int)> destroy = [&](int r, int c) {
    int code = type[r][c];
    type[r][c] = kEmpty;
    value[r][c] = 0;
    ++broken;
    if (!IsSpecialBrick(code)) return;
    std::vector<std::pair<int, int>> targets;
    int windowLow = std::max(0, top() + 1 - kDeadDistance);
    auto rowTargets = [&] { for (int cc = 0; cc < kColumns; ++cc) targets.push_back({r, cc}); };
    auto columnTargets = [&] { for (int rr = windowLow; rr <= top(); ++rr) targets.push_back({rr, c}); };
    if (code == kBomb) {
      for (int dr = -1; dr <= 1; ++dr)
        for (int dc = -1; dc <= 1; ++dc)
          if (dr || dc) targets.push_back({r + dr, c + dc});
    } else if (code == kRowBreaker) rowTargets();
    else if (code == kColumnBreaker) columnTargets();
    else { rowTargets(); columnTargets(); }
    for (auto [rr, cc] : targets)
      if (live(rr, cc)) destroy(rr, cc);
  };
  auto hit = [&](int r, int c, long long n) {
    long long d = std::min<long long>(n, value[r][c]);
    value[r][c] -= static_cast<int>(d);
    if (value[r][c] == 0) destroy(r, c);
    return d;
  };
  auto anyLive = [&] {
    for (int r = 0; r <= top(); ++r)
      for (int c = 0; c < kColumns; ++c)
        if (live(r, c)) return true;
    return false;
  };
  // Cells a ball can get to from below through gaps (4-connected), over rows [low, t].
  auto reachable = [&](int low, int t) {
    std::vector<std::array<bool, kColumns>> seen(rows);
    std::vector<std::pair<int, int>> stack;
    for (int c = 0; c < kColumns; ++c)
      if (!live(low, c)) stack.push_back({low, c});
    while (!stack.empty()) {
      auto [r, c] = stack.back();
      stack.pop_back();
      if (r < low || r > t || c < 0 || c >= kColumns || seen[r][c] || live(r, c)) continue;
      seen[r][c] = true;
      stack.push_back({r + 1, c});
      stack.push_back({r - 1, c});
      stack.push_back({r, c + 1});
      stack.push_back({r, c - 1});
    }
    return seen;
  };
  auto lowestLive = [&] {
    for (int r = 0; r <= top(); ++r)
      for (int c = 0; c < kColumns; ++c)
        if (live(r, c)) return r;
    return -1;
  };

  while (res.turns < 500) {
    ++res.turns;
    broken = 0;
    int t = top();
    // Items the balls can reach this turn.
    double boost = 0;
    int extraBalls = 0;
    std::vector<std::pair<int, int>> lasers;
    int low = lowestLive();
    auto reach = reachable(std::max(0, low), t);
    for (int r = 0; r <= t; ++r)
      for (int c = 0; c < kColumns; ++c) {
        int code = type[r][c];
        if (!IsItemCode(code) || (low >= 0 && r >= low && !reach[r][c])) continue;
        if (code == kAddBall) ++extraBalls;
        else if (code == kDoubleLife) boost += 0.3;
        else if (code == kDecoy || code == kDecoyAlt) boost += 0.2;
        else if (code >= kRowLaser && code <= kCrossLaserAlt) lasers.push_back({r, c});
        if (code < kRowLaser || code > kCrossLaserAlt) type[r][c] = kEmpty;
      }
    long long touches = std::max(1, current / 5);
    for (auto [r, c] : lasers) {
      int code = type[r][c];
      type[r][c] = kEmpty;
      bool rowBeam = code == kRowLaser || code == kRowLaserAlt || code == kCrossLaser || code == kCrossLaserAlt;
      bool columnBeam = code != kRowLaser && code != kRowLaserAlt;
      std::vector<std::pair<int, int>> line;
      if (rowBeam)
        for (int cc = 0; cc < kColumns; ++cc) line.push_back({r, cc});
      if (columnBeam)
        for (int rr = std::max(0, t + 1 - kDeadDistance); rr <= t; ++rr)
          if (!rowBeam || rr != r) line.push_back({rr, c});
      for (auto [rr, cc] : line)
        if (live(rr, cc)) hit(rr, cc, touches);
    }
    // A ball that cannot get past the front row hits once and falls back; one that finds a way
    // in among the bricks keeps bouncing.
    low = lowestLive();
    if (low >= 0) {
      reach = reachable(low, t);
      int cells = 0, open = 0;
      for (int r = low; r <= t; ++r)
        for (int c = 0; c < kColumns; ++c, ++cells) open += reach[r][c];
      double openness = static_cast<double>(open) / cells;
      long long budget = static_cast<long long>(current * hitsPerBall * (1.0 + 9.0 * openness) * (1.0 + boost));
      while (budget > 0) {
        // The lowest row holding a brick, and its cheapest brick.
        int br = -1, bc = -1;
        for (int r = low; r <= t && br < 0; ++r) {
          int best = -1;
          for (int c = 0; c < kColumns; ++c)
            if (live(r, c) && (best < 0 || value[r][c] < value[r][best])) best = c;
          if (best >= 0) br = r, bc = best;
        }
        if (br < 0) break;
        budget -= hit(br, bc, budget);
      }
    }
    res.score += 10LL * broken * (broken + 1) / 2;
    current += extraBalls;
    res.maxBalls = std::max(res.maxBalls, current);
    // Next floor.
    ++index;
    bool remaining = anyLive();
    if (index >= rows - 1 && !remaining) {
      res.won = true;
      return res;
    }
    for (int r = 0; r <= top(); ++r)
      for (int c = 0; c < kColumns; ++c) {
        if (index + 1 - r < kDeadDistance) continue;
        if (live(r, c)) return res; // a brick crossed the dead line
        if (IsItemCode(type[r][c])) type[r][c] = kEmpty;
      }
  }
  return res;
}

// ---------------------------------------------------------------------------------------------

// The opening rows of a long level at `percent` strength: row r of the first kOpeningRows keeps
// percent + (100 - percent) x r / kOpeningRows of its value, so the softening fades out upwards.
static void SoftenOpening(Level& level, int percent) {
  if (percent >= 100 || level.Rows() < kStartFloors) return;
  for (int r = 0; r < kOpeningRows; ++r) {
    int keep = percent + (100 - percent) * r / kOpeningRows;
    for (int& v : level.value[r])
      if (v > 0) v = std::max(1, (v * keep + 50) / 100);
  }
}

Level GenerateLevel(int id, uint64_t seed, const Balance* balance) {
  if (id < 0 || id >= kLevelCount) throw std::out_of_range("level id");
  Rng rng(Mix(seed, static_cast<uint64_t>(id) + 1));
  Plan plan = MakePlan(id, rng);
  std::string name;
  Mask mask = plan.colourful ? BuildPictureMask(plan, rng, name) : BuildPatternMask(plan, seed, rng, name);
  EnsureTopRow(mask);
  if (id >= kBevelFrom) {
    bool sloped = plan.colourful;
    for (int i = 0; i < kPatternCount; ++i)
      if (kPatterns[i].sloped && name.find(kPatterns[i].name) != std::string::npos) sloped = true;
    Bevel(mask, plan.colourful ? 0.35 : sloped ? 0.9 : 0.25, rng);
  }
  // Values and content; scale values down while the needed ball count is out of proportion.
  Level level;
  uint64_t contentSeed = rng.Next();
  double scale = 1.0;
  int minimum = -1;
  for (int attempt = 0; attempt < 12; ++attempt) {
    Rng content(contentSeed);
    level = Level{};
    level.id = id;
    level.colourful = plan.colourful ? 1 : 0;
    level.pattern = name;
    MaskToLevel(mask, plan, scale, content, level);
    PlaceContent(plan, mask, level, content);
    EnsureTopRow(level, static_cast<int>(std::lround(plan.vmax * scale * RowRamp(plan.rows - 1, plan.rows))));
    minimum = MinimumBalls(level, OrdinaryShare(plan));
    if (minimum > 0 && minimum <= BallCap(plan)) break;
    scale *= 0.8;
  }
  if (minimum <= 0) throw std::logic_error("level " + std::to_string(id) + " cannot be won by the model");
  if (balance) SoftenOpening(level, balance->opening);
  ComputeMaxValue(level);
  double floor = plan.pack == 0 && plan.index < 10 ? 12.0 - plan.index * 0.5 : 5.0; // first lessons
  level.ballCount = RoundBalls(std::max({static_cast<double>(minimum), 0.5 * level.maxValue, floor}));
  SimResult play = Simulate(level, level.ballCount);
  level.targetScore = std::max(30, static_cast<int>(play.score * 75 / 100 / 10 * 10));
  // Play has the last word where it has spoken.
  if (balance && balance->balls > 0) level.ballCount = balance->balls;
  if (balance && balance->target > 0) level.targetScore = balance->target;
  Validate(level);
  return level;
}

std::vector<Level> GenerateAll(uint64_t seed, const BalanceTable& balance) {
  std::vector<Level> levels;
  levels.reserve(kLevelCount);
  for (int id = 0; id < kLevelCount; ++id)
    levels.push_back(GenerateLevel(id, seed, id < static_cast<int>(balance.size()) ? &balance[id] : nullptr));
  return levels;
}

// ---------------------------------------------------------------------------------------------
// Text forms

namespace {
template <typename RowT, typename CellFn>
std::string GridText(const std::vector<RowT>& grid, CellFn cell) {
  std::string out;
  for (size_t r = 0; r < grid.size(); ++r) {
    if (r) out += ',';
    for (int c = 0; c < kColumns; ++c) {
      if (c) out += ';';
      out += cell(grid[r][c]);
    }
  }
  return out;
}
} // namespace

std::string ConfigLine(const Level& level) {
  return std::to_string(level.id + 1) + "," + std::to_string(level.ballCount) + "," +
         std::to_string(level.targetScore) + "," + std::to_string(level.colourful) + "," +
         std::to_string(level.maxValue);
}
std::string TypeLine(const Level& level) {
  return GridText(level.type, [](int v) { return std::to_string(v); });
}
std::string ValueLine(const Level& level) {
  return GridText(level.value, [](int v) { return std::to_string(v); });
}
std::string ColourLine(const Level& level) {
  return GridText(level.colour, [](uint32_t v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%06X", static_cast<unsigned>(v & 0xFFFFFF));
    return std::string(buf);
  });
}

Resources Render(const std::vector<Level>& levels) {
  Resources res;
  for (const Level& l : levels) {
    res.config += ConfigLine(l) + "\n";
    res.type += TypeLine(l) + "\n";
    res.value += ValueLine(l) + "\n";
    res.colour += ColourLine(l) + "\n";
  }
  return res;
}

bool WriteResources(const std::string& dir, const Resources& res, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) {
    error = "cannot create " + dir + ": " + ec.message();
    return false;
  }
  const std::pair<const char*, const std::string*> files[] = {
      {kConfigFile, &res.config}, {kTypeFile, &res.type}, {kValueFile, &res.value}, {kColourFile, &res.colour}};
  // Write every file beside its target first, so a failure leaves the old set in place.
  for (auto [name, text] : files) {
    fs::path tmp = fs::path(dir) / (std::string(name) + ".tmp");
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(text->data(), static_cast<std::streamsize>(text->size()));
    out.close();
    if (!out) {
      error = "cannot write " + tmp.string();
      return false;
    }
  }
  for (auto [name, text] : files) {
    fs::rename(fs::path(dir) / (std::string(name) + ".tmp"), fs::path(dir) / name, ec);
    if (ec) {
      error = "cannot replace " + (fs::path(dir) / name).string() + ": " + ec.message();
      return false;
    }
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// Reports

std::string Summary(const std::vector<Level>& levels) {
  static const char* const kPackNames[10] = {"SIMPLE",   "NORMAL",    "REGULAR", "MEDIUM", "CHALLENGE",
                                             "DIFFICULT", "ADVANCED", "MARVELOUS", "EXPERT", "MASTER"};
  std::ostringstream out;
  char line[512];
  std::snprintf(line, sizeof line, "%-10s %7s %9s %9s %11s %5s %5s %6s %5s %5s %5s %5s %5s %5s %4s\n", "pack",
                "rows", "values", "balls", "target", "+ball", "coin", "laser", "life", "decoy", "shuf", "tri",
                "special", "bomb", "pic");
  out << line;
  for (int p = 0; p < kLevelCount / kPackSize; ++p) {
    int rmin = 1 << 30, rmax = 0, vmin = 1 << 30, vmax = 0, bmin = 1 << 30, bmax = 0, tmin = 1 << 30, tmax = 0;
    int nBall = 0, nCoin = 0, nLaser = 0, nLife = 0, nDecoy = 0, nShuffle = 0, nTri = 0, nSpecial = 0, nBomb = 0,
        nPic = 0;
    for (const Level& l : levels) {
      if (l.id / kPackSize != p) continue;
      rmin = std::min(rmin, l.Rows()); rmax = std::max(rmax, l.Rows());
      bmin = std::min(bmin, l.ballCount); bmax = std::max(bmax, l.ballCount);
      tmin = std::min(tmin, l.targetScore); tmax = std::max(tmax, l.targetScore);
      nPic += l.colourful;
      for (int r = 0; r < l.Rows(); ++r)
        for (int c = 0; c < kColumns; ++c) {
          int t = l.type[r][c], v = l.value[r][c];
          if (v > 0) vmin = std::min(vmin, v), vmax = std::max(vmax, v);
          nBall += t == kAddBall;
          nCoin += t == kCoin;
          nLaser += t >= kRowLaser && t <= kCrossLaserAlt;
          nLife += t == kDoubleLife;
          nDecoy += t == kDecoy || t == kDecoyAlt;
          nShuffle += t == kShuffle;
          nTri += t < 0;
          nSpecial += IsSpecialBrick(t);
          nBomb += t == kBomb;
        }
    }
    char rows[32], vals[32], balls[32], targets[32];
    std::snprintf(rows, sizeof rows, "%d-%d", rmin, rmax);
    std::snprintf(vals, sizeof vals, "%d-%d", vmin, vmax);
    std::snprintf(balls, sizeof balls, "%d-%d", bmin, bmax);
    std::snprintf(targets, sizeof targets, "%d-%d", tmin, tmax);
    std::snprintf(line, sizeof line, "%-10s %7s %9s %9s %11s %5d %5d %6d %5d %5d %5d %5d %5d %5d %4d\n",
                  kPackNames[p], rows, vals, balls, targets, nBall, nCoin, nLaser, nLife, nDecoy, nShuffle, nTri,
                  nSpecial, nBomb, nPic);
    out << line;
  }
  std::string shortest, longest;
  for (const Level& l : levels) {
    if (l.Rows() == kMinRows && shortest.size() < 40) shortest.append(" ").append(std::to_string(l.id));
    if (l.Rows() == kMaxRows && longest.size() < 40) longest.append(" ").append(std::to_string(l.id));
  }
  out << "levels of " << kMinRows << " rows (ids):" << shortest << "\n";
  out << "levels of " << kMaxRows << " rows (ids):" << longest << "\n";
  return out.str();
}

std::string AsciiView(const Level& level) {
  std::ostringstream out;
  out << "level id " << level.id << " (" << level.pattern << "), " << level.Rows() << " rows, balls "
      << level.ballCount << ", target " << level.targetScore << ", max " << level.maxValue
      << (level.colourful ? ", colourful" : "") << "\n";
  for (int r = level.Rows() - 1; r >= 0; --r) {
    char label[16];
    std::snprintf(label, sizeof label, "%3d |", r);
    out << label;
    for (int c = 0; c < kColumns; ++c) {
      int t = level.type[r][c], v = level.value[r][c];
      char cell[16];
      switch (t) {
        case kEmpty: std::snprintf(cell, sizeof cell, "    ."); break;
        case kBrick: std::snprintf(cell, sizeof cell, "%5d", v); break;
        case kTriBottomLeft: std::snprintf(cell, sizeof cell, "%4d\\", v); break;  // solid below-left of the slope
        case kTriBottomRight: std::snprintf(cell, sizeof cell, "%4d/", v); break;
        case kTriTopLeft: std::snprintf(cell, sizeof cell, "%4d/", v); break;
        case kTriTopRight: std::snprintf(cell, sizeof cell, "%4d\\", v); break;
        case kBomb: std::snprintf(cell, sizeof cell, "%4dB", v); break;
        case kRowBreaker: std::snprintf(cell, sizeof cell, "%4dR", v); break;
        case kColumnBreaker: std::snprintf(cell, sizeof cell, "%4dC", v); break;
        case kCrossBreaker: std::snprintf(cell, sizeof cell, "%4dX", v); break;
        case kAddBall: std::snprintf(cell, sizeof cell, "   +o"); break;
        case kCoin: std::snprintf(cell, sizeof cell, "    $"); break;
        case kDoubleLife: std::snprintf(cell, sizeof cell, "   <3"); break;
        case kDecoy: case kDecoyAlt: std::snprintf(cell, sizeof cell, "   oo"); break;
        case kShuffle: std::snprintf(cell, sizeof cell, "    ?"); break;
        case kRowLaser: case kRowLaserAlt: std::snprintf(cell, sizeof cell, "    -"); break;
        case kColumnLaser: case kColumnLaserAlt: std::snprintf(cell, sizeof cell, "    |"); break;
        default: std::snprintf(cell, sizeof cell, "    +"); break; // cross laser
      }
      out << cell;
    }
    out << "\n";
  }
  return out.str();
}

} // namespace levelgen
