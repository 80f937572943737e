// Level catalogue generator: designs the 1000 fixed levels and renders them as the four level
// text resources (configuration, brick types, brick values, brick colours).
//
// Everything here is deterministic: a fixed splitmix64 generator seeded per level, integer
// tables instead of libm curves, no std:: distributions. The same seed gives the same bytes on
// every platform and library version.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace levelgen {

constexpr int kColumns = 9;
constexpr int kLevelCount = 1000;
constexpr int kPackSize = 100;
constexpr int kMinRows = 5;
constexpr int kMaxRows = 40;
// Floors the board brings in at the start of a level.
constexpr int kStartFloors = 11;
// A brick loses the level when the newest floor index + 1 minus its row reaches this.
constexpr int kDeadDistance = 13;
constexpr uint64_t kDefaultSeed = 0x5EED1EE7C0FFEEULL;

// Type codes written into the type grid.
enum Code : int {
  kEmpty = 0,
  kBrick = 1,
  // Triangle bricks (templates 1-4), named by the corner that holds the right angle; row 0 is
  // the bottom, nearest the shooter.
  kTriBottomLeft = -1,
  kTriBottomRight = -2,
  kTriTopRight = -3,
  kTriTopLeft = -4,
  kAddBall = 2,
  kCoin = 3,
  kDoubleLife = 5,
  kDecoy = 6,
  kShuffle = 7,
  kRowLaser = 8,
  kColumnLaser = 9,
  kCrossLaser = 10,
  kRowLaserAlt = 11,
  kColumnLaserAlt = 12,
  kCrossLaserAlt = 13,
  kDecoyAlt = 14,
  kBomb = 15,
  kRowBreaker = 16,
  kColumnBreaker = 17,
  kCrossBreaker = 18,
};

bool IsBrickCode(int code);    // 1, -1..-4, 15..18
bool IsSpecialBrick(int code); // 15..18
bool IsItemCode(int code);     // 2, 3, 5..14
// Ball counts as the catalogue writes them: at least 3, multiples of 5 above 20, of 10 above 100.
int RoundBalls(double n);

using Row = std::array<int, kColumns>;
using ColourRow = std::array<uint32_t, kColumns>;

struct Level {
  int id = 0;
  std::vector<Row> type;  // row 0 first (lowest, first to come in)
  std::vector<Row> value; // > 0 exactly under brick codes, 0 elsewhere
  std::vector<ColourRow> colour; // 0xRRGGBB; 0xFFFFFF where unused
  int ballCount = 0;
  int targetScore = 0;
  int colourful = 0;
  int maxValue = 0;
  std::string pattern; // design note for the summary and the viewer, not written out

  int Rows() const { return static_cast<int>(type.size()); }
};

// Coarse turn-by-turn play model used to choose ball counts and targets.
struct SimResult {
  bool won = false;
  int turns = 0;
  long long score = 0;
  int maxBalls = 0; // ball count reached after extra-ball items
};
// hitsPerBall scales how many brick hits one ball is assumed to make.
SimResult Simulate(const Level& level, int balls, double hitsPerBall = 1.0);

// What play settled for a level (tools/levelgen/LevelBalance.txt, made from the level bot's
// results): its ball count, the strength of its opening rows in percent, and its target score.
// A zero ball count or target leaves the model's choice.
struct Balance {
  int balls = 0;
  int opening = 100;
  int target = 0;
  bool operator==(const Balance&) const = default;
};
using BalanceTable = std::vector<Balance>; // by level id; may be shorter than the catalogue

// Rows of a long level that start on screen near the dead line and take the opening strength.
constexpr int kOpeningRows = 4;

Level GenerateLevel(int id, uint64_t seed = kDefaultSeed, const Balance* balance = nullptr);
std::vector<Level> GenerateAll(uint64_t seed = kDefaultSeed, const BalanceTable& balance = {});

// One line of each resource (no line end).
std::string ConfigLine(const Level& level);
std::string TypeLine(const Level& level);
std::string ValueLine(const Level& level);
std::string ColourLine(const Level& level);

struct Resources {
  std::string config, type, value, colour; // whole files, one level per "\n"-ended line
};
Resources Render(const std::vector<Level>& levels);

// Resource file names under resources/Level/.
inline constexpr const char* kConfigFile = "LevelConfig.txt";
inline constexpr const char* kTypeFile = "LevelBrickType.txt";
inline constexpr const char* kValueFile = "LevelBrickValue.txt";
inline constexpr const char* kColourFile = "LevelBrickColor.txt";

// Writes the four files into dir; on failure returns false and fills error.
bool WriteResources(const std::string& dir, const Resources& res, std::string& error);

std::string Summary(const std::vector<Level>& levels);
std::string AsciiView(const Level& level);

} // namespace levelgen
