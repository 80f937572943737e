// The level bot: plays catalogue levels with the game's own play screen, board, pieces and physics,
// headless and silent, as fast as the CPU allows.
//
//   levelbot::Catalogue levels = levelbot::LoadCatalogue("resources/Level");
//   levelbot::Bot bot;                                  // one play screen per process
//   levelbot::LevelReport r = bot.PlayLevel(levels[0], levelbot::BotOptions{});
//
// Every game runs in a forked child of the process that set the screen up, so games never see each
// other's state, and the skilled player looks ahead by forking the game once per candidate angle.
// Both players draw from their own seeded generators: a run repeats exactly for the same seed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace levelbot {

// One catalogue level in its text form (a line of each of the four level text resources).
struct LevelSpec {
  int id = 0;
  int balls = 0;
  int target = 0;
  int colourful = 0;
  int maxValue = 0;
  std::string type, value, colour;
  // Stable across runs: changes whenever anything that plays changes.
  uint64_t Fingerprint() const;
};
using Catalogue = std::vector<LevelSpec>;

// Reads LevelConfig.txt, LevelBrickType.txt, LevelBrickValue.txt and LevelBrickColor.txt from dir.
// Throws std::runtime_error naming the file and line of anything that does not read.
Catalogue LoadCatalogue(const std::string& dir);

struct BotOptions {
  uint64_t seed = 1;
  int casualGames = 12;
  // Evenly spread angles the skilled player tries each turn (besides its three aimed ones).
  int skilledWidth = 4;
  // Game time each look-ahead copy plays before its board is judged.
  double lookaheadSeconds = 6;
  // A turn still flying after this many simulated seconds is recalled, as a player would.
  double recallSeconds = 40;
  // What moves the balls: "balls" (the ball solver) or "box2d". Set the physics world's default to
  // it before making a Bot (ApplyPhysics).
  std::string physics = "balls";
  void ApplyPhysics() const;
  // Identifies results made with these options (a resumed run redoes levels played otherwise).
  uint64_t Key() const;
};

enum class Player { Casual, Skilled };

struct GameResult {
  bool won = false;
  int score = 0;
  int turns = 0;           // shots fired
  int ballsLeft = 0;       // balls per shot at the end (after extra-ball items)
  int lostAtTurn = 0;      // the shot after which the level was lost; 0 when won
  double simSeconds = 0;   // scaled game time played
  double lookaheadSimSeconds = 0;  // game time the skilled player played in its look-ahead copies
  double wallSeconds = 0;  // wall time of the game, look-ahead included
};

struct LevelReport {
  int level = 0;
  uint64_t fingerprint = 0;
  uint64_t options = 0;  // BotOptions::Key() of the run
  int balls = 0, target = 0, rows = 0;
  GameResult skilled;
  std::vector<GameResult> casual;

  double CasualWinRate() const;
  // Share of casual games lost within their first two shots.
  double EarlyLossRate() const;
  // Score percentile p (0..100) over the casual games, nearest rank.
  int CasualScorePercentile(int p) const;
  double MedianCasualTurns() const;
  // Game time simulated for the level, look-ahead included.
  double SimSeconds() const;
  double WallSeconds() const;

  // One JSON object on one line.
  std::string ToJsonLine() const;
  // Reads a line written by ToJsonLine; false when it is not one.
  static bool FromJsonLine(const std::string& line, LevelReport& out);
};

// The play screen of one process. Needs the game's resources (templates, textures).
class Bot {
public:
  // resourceRoot empty: the engine's default root.
  explicit Bot(const std::string& resourceRoot = {});
  ~Bot();
  Bot(const Bot&) = delete;
  Bot& operator=(const Bot&) = delete;

  // One game in a forked child; this process's state is left as it was.
  GameResult PlayGame(const LevelSpec& level, Player player, uint64_t seed, const BotOptions& options);
  // The skilled game and the casual games of one level.
  LevelReport PlayLevel(const LevelSpec& level, const BotOptions& options);

private:
  struct Impl;
  Impl* impl_;
};

// Seed of game `game` of level `level` under a run seed (the skilled game is game -1).
uint64_t GameSeed(uint64_t runSeed, int level, int game);

} // namespace levelbot
