// Balancing the catalogue by play: the level bot's results in, a new balance table out, and the
// balance report (tables and plots) for docs/levels/.
//
//   auto results = ReadResults("levelbot.jsonl", error);        // what the bot saw
//   BalanceTable next = Rebalance(levels, table, results, stats); // what to change
//   WriteReport("docs/levels", GenerateAll(seed, next), next, results, error);
#pragma once

#include <string>
#include <vector>

#include "LevelDesign.h"

namespace levelgen {

// One level's line of the level bot's results file.
struct PlayResult {
  int level = -1; // -1: the file has no line for this level
  uint64_t fingerprint = 0;
  int balls = 0, target = 0, rows = 0;
  bool skilledWon = false;
  int skilledScore = 0, skilledTurns = 0, skilledBallsLeft = 0;
  int casualGames = 0;
  double casualWinRate = 0, earlyLossRate = 0;
  int scoreP10 = 0, scoreP50 = 0, scoreP90 = 0;
  double medianTurns = 0;
  double simSeconds = 0, wallSeconds = 0;
};

// The results by level id (kLevelCount entries). A line that does not read is an error.
std::vector<PlayResult> ReadResults(const std::string& path, std::string& error);

// The balance table file: "id,balls,opening,target" per line, ids in order. A missing file is an
// empty table (every level as the model made it).
bool ReadBalance(const std::string& path, BalanceTable& table, std::string& error);
bool WriteBalance(const std::string& path, const BalanceTable& table, std::string& error);

// The fingerprint of a generated level, as the bot computes it from the level's text lines.
uint64_t FingerprintOf(const Level& level);

// The casual player's designed win rate for a level id: 0.95 at the start of the first pack,
// falling by 0.065 a pack (smoothly through each pack) to 0.30 at the end of the last; the tenth
// level of every block of ten 0.15 lower; the first nine lessons at 0.95.
double DesignedWinRate(int id);
// The designed casual win rate of each pack (the mean over its levels).
std::vector<double> DesignedPackWinRates();
// The casual win rate of each pack in one or more runs of the level bot (the mean over the levels
// with results, the runs averaged); a pack without results in every run is NaN. The level content
// is not checked: a reference run may be of another catalogue or another engine.
std::vector<double> PackWinRates(const std::vector<std::vector<PlayResult>>& runs);
// A level where more casual games than this are lost in their first two shots gets a softer opening.
constexpr double kEarlyLossLimit = 0.2;
// The weakest opening the rebalancer makes (percent of the designed strength).
constexpr int kOpeningFloor = 10;
// A level whose opening is already at the floor and is still lost early by more than this share of
// casual games gets more balls instead.
constexpr double kEarlyLossBallsLimit = 0.3;
// No level may be lost this early by more than this share of casual games: settling mends it too.
constexpr double kEarlyLossMost = 0.5;
// Casual win rates this close to the design are left alone (16 games measure about +-0.12).
constexpr double kWinRateTolerance = 0.15;

struct RebalanceStats {
  int played = 0;        // levels whose results match their content
  int skilledLosses = 0; // levels the skilled player lost: more balls
  int ballChanges = 0, openingChanges = 0, targetChanges = 0;
  int targetsLifted = 0; // targets raised so that the pack medians rise
};

struct RebalanceOptions {
  // The last rounds, which keep what plays as it is and only mend skilled losses, levels lost early by
  // most casual games, and targets.
  bool settle = false;
  // Win rates off the design by more than this move the ball count.
  double tolerance = kWinRateTolerance;
  // The ball count moves by e^(gain x (design - rate)). Halving the balls of a level won by 80% of
  // casual games loses nearly all of them, so the step is gentle.
  double gain = 1.0;
  // Only levels of these packs change balls or openings (targets follow play everywhere).
  int firstPack = 0, lastPack = kLevelCount / kPackSize - 1;
  // Per pack, the casual win rate to aim at instead of the design's (a reference run's, see
  // PackWinRates); empty or NaN: the design. See TargetWinRate.
  std::vector<double> packWinRates;
};

// The casual win rate a level is balanced towards: the design, or with a pack rate to aim at, the
// design shifted by that rate less the pack's designed one, so the pack lands on it while the levels
// keep the shape of the design (harder tenths, falling through the pack). Clamped to [0, 1].
double TargetWinRate(int id, const RebalanceOptions& options);

// The next balance table. Only results that match a level's current content count; a level without
// them keeps its balance. Rules, per level:
//   - the skilled player lost: 30% more balls (at least one more);
//   - a long level lost early by too many casual games: opening rows weaker by the share of games
//     lost early, at least by a fifth (never below the floor); at the floor and still lost early by
//     many, more balls by that share, and never fewer balls for a win rate that is too high;
//   - a casual win rate off the target (TargetWinRate) by more than the tolerance: balls x e^(gain x (design - rate)),
//     the factor kept within [0.6, 1.8] and halved (in log) when the opening was softened too;
//   - the target (three stars): the skilled player's score or the best tenth of casual scores,
//     whichever is higher (and above the casual median), rounded down to tens;
// then the targets of each pack are lifted, fewest first, until the pack's median target is above
// the previous pack's (see LiftTargetMedians).
BalanceTable Rebalance(const std::vector<Level>& levels, const BalanceTable& current,
                       const std::vector<PlayResult>& results, RebalanceStats& stats,
                       const RebalanceOptions& options = {});

// The median target of each pack (the mean of the two middle ones).
std::vector<double> PackTargetMedians(const BalanceTable& table);
// Makes the pack medians rise strictly, by at least 10 a pack: in each pack after the first whose
// median is not above the previous one, the targets just below the needed median are raised to it,
// as few as it takes. Nothing is lowered. Returns how many targets changed. Needs a full table.
int LiftTargetMedians(BalanceTable& table);

// Writes README.md (a table per pack), results.csv (one row per level) and three plots
// (casual_win_rate.png, balls.png, targets.png) into dir.
bool WriteReport(const std::string& dir, const std::vector<Level>& levels, const BalanceTable& table,
                 const std::vector<PlayResult>& results, std::string& error);

} // namespace levelgen
