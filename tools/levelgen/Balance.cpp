/*
 * Turns the level bot's results into the next balance table and into a report with tables and
 * plots. Results are held in a vector indexed by level id, and tuning and report use one only
 * while its fingerprint equals that of the level as it is now, so a changed level has to be played
 * again first. Rebalance moves ball counts and opening strength toward a designed win-rate curve,
 * sets targets from the scores reached, and then lifts targets so that the pack medians rise.
 * Levels must come in id order from 0, because tables, results and levels are looked up by the
 * same index.
 */
#include "Balance.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "Fingerprint.h"
#include "Plot.h"

namespace levelgen {

namespace {

// Writes beside the target and then renames, so a failure midway leaves the old file in place. The
// inner scope closes the stream before the rename.
bool WriteText(const std::filesystem::path& path, const std::string& text, std::string& error) {
  std::filesystem::path tmp = path;
  tmp += ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!out) {
      error = "cannot write " + tmp.string();
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(tmp, path, ec);
  if (ec) {
    error = "cannot replace " + path.string() + ": " + ec.message();
    return false;
  }
  return true;
}

int Rows(const Level& l) { return l.Rows(); }

// Takes a copy because it sorts. An even count gives the mean of the middle two, so 10, 20, 40, 80
// gives 30; an empty list gives 0.
double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Files

std::vector<PlayResult> ReadResults(const std::string& path, std::string& error) {
  // One slot per level, so a level's place is its id whatever the order of the lines. Slots
  // without a line keep the default PlayResult, which is why users compare level with the index.
  // If a level appears twice, the later line wins. One bad line discards the whole read and
  // returns an empty vector with error set.
  std::vector<PlayResult> out(kLevelCount);
  std::ifstream in(path);
  if (!in) {
    error = path + ": cannot be read";
    return {};
  }
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (line.empty()) continue;
    try {
      auto j = nlohmann::json::parse(line);
      // at() throws for a missing key and get() for a wrong type, so an incomplete line ends in
      // the catch below with its line number.
      PlayResult r;
      r.level = j.at("level").get<int>();
      r.fingerprint = j.at("fingerprint").get<uint64_t>();
      r.balls = j.at("balls").get<int>();
      r.target = j.at("target").get<int>();
      r.rows = j.at("rows").get<int>();
      r.skilledWon = j.at("skilled_won").get<bool>();
      r.skilledScore = j.at("skilled_score").get<int>();
      r.skilledTurns = j.at("skilled_turns").get<int>();
      r.skilledBallsLeft = j.at("skilled_balls_left").get<int>();
      r.casualGames = j.at("casual_games").get<int>();
      r.casualWinRate = j.at("casual_win_rate").get<double>();
      r.earlyLossRate = j.at("casual_early_loss_rate").get<double>();
      r.scoreP10 = j.at("casual_score_p10").get<int>();
      r.scoreP50 = j.at("casual_score_p50").get<int>();
      r.scoreP90 = j.at("casual_score_p90").get<int>();
      r.medianTurns = j.at("casual_median_turns").get<double>();
      r.simSeconds = j.at("sim_s").get<double>();
      r.wallSeconds = j.at("wall_s").get<double>();
      // Checked before the id is used as an index; the throw joins the same error path as a parse
      // failure.
      if (r.level < 0 || r.level >= kLevelCount) throw std::out_of_range("level id");
      out[r.level] = r;
    } catch (const std::exception& e) {
      error = path + ":" + std::to_string(number) + ": " + e.what();
      return {};
    }
  }
  return out;
}

// A missing file is a success with an empty table. Rows must run from id 0 without gaps, since a
// row's place in the table is its level id. After a bad row the function returns false and table
// still holds the rows before it.
bool ReadBalance(const std::string& path, BalanceTable& table, std::string& error) {
  table.clear();
  std::ifstream in(path);
  if (!in) return true; // no table yet: the model's choices
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (line.empty() || line[0] == '#') continue;
    int id = 0;
    Balance b;
    // Catches text after the fourth number: 3,40,100,250x converts five items instead of four and
    // is refused. Zero balls or a zero target is accepted, and Rebalance reads it as "use the
    // level's own value".
    char tail = 0;
    if (std::sscanf(line.c_str(), "%d,%d,%d,%d%c", &id, &b.balls, &b.opening, &b.target, &tail) != 4 ||
        id != static_cast<int>(table.size()) || b.balls < 0 || b.opening < 1 || b.opening > 100 || b.target < 0) {
      error = path + ":" + std::to_string(number) + ": expected \"id,balls,opening,target\" for level " +
              std::to_string(table.size());
      return false;
    }
    table.push_back(b);
  }
  return true;
}

// Ids are written from the index, which gives the gapless order ReadBalance insists on.
bool WriteBalance(const std::string& path, const BalanceTable& table, std::string& error) {
  std::string text = "# level id, ball count, opening rows strength (percent), target score: made by levelgen --rebalance\n";
  for (size_t i = 0; i < table.size(); ++i)
    text += std::to_string(i) + "," + std::to_string(table[i].balls) + "," + std::to_string(table[i].opening) + "," +
            std::to_string(table[i].target) + "\n";
  return WriteText(path, text, error);
}

// Must agree with the fingerprint in the bot's results, or no result would match. The target score
// is not passed in, so a new target alone does not make a played result stale, while a new ball
// count does.
uint64_t FingerprintOf(const Level& level) {
  return LevelFingerprint(level.id, level.ballCount, level.colourful, level.maxValue, TypeLine(level), ValueLine(level));
}

// ---------------------------------------------------------------------------------------------
// The design and the rules

double DesignedWinRate(int id) {
  // The first nine levels stay at the top rate, before the slope and the first dip begin.
  if (id < 9) return 0.95;
  const int pack = id / kPackSize, index = id % kPackSize;
  // Dividing by 99 makes a pack of 100 end where the next one starts, so the slope has no jump
  // between packs. Id 250 gives 0.95 - 0.065 * (2 + 50/99), about 0.79; id 259 would be 0.78 and
  // drops to 0.63 with the dip.
  double rate = 0.95 - 0.065 * (pack + index / 99.0);
  if (index % 10 == 9) rate -= 0.15;
  return std::clamp(rate, 0.1, 0.95);
}

// The mean designed rate of each pack, dips included, as the base against which TargetWinRate
// measures a reference rate.
std::vector<double> DesignedPackWinRates() {
  std::vector<double> rates(kLevelCount / kPackSize, 0.0);
  for (int id = 0; id < kLevelCount; ++id) rates[id / kPackSize] += DesignedWinRate(id) / kPackSize;
  return rates;
}

// Averages the casual win rate per pack within each run first and then over the runs, so runs
// weigh the same however many levels they hold: pack means of 0.6 and 0.7 give 0.65. Fingerprints
// are not compared here, so results of earlier level content count too.
std::vector<double> PackWinRates(const std::vector<std::vector<PlayResult>>& runs) {
  const int packs = kLevelCount / kPackSize;
  std::vector<double> rates(packs, runs.empty() ? std::numeric_limits<double>::quiet_NaN() : 0.0);
  for (const auto& run : runs) {
    for (int pack = 0; pack < packs; ++pack) {
      double sum = 0;
      int n = 0;
      for (int id = pack * kPackSize; id < (pack + 1) * kPackSize && id < static_cast<int>(run.size()); ++id)
        if (run[id].level == id) sum += run[id].casualWinRate, ++n;
      // One run without results for the pack turns its rate into NaN, and adding later runs keeps
      // it NaN. TargetWinRate then falls back to the design.
      rates[pack] += n ? sum / n / static_cast<double>(runs.size()) : std::numeric_limits<double>::quiet_NaN();
    }
  }
  return rates;
}

// Shifts the designed rate by the gap between the pack's reference rate and its designed mean,
// which keeps the slope and the dips within the pack. With a designed mean of 0.6 and a reference
// of 0.7, a level designed for 0.5 aims at 0.6.
double TargetWinRate(int id, const RebalanceOptions& options) {
  const double design = DesignedWinRate(id);
  const size_t pack = static_cast<size_t>(id / kPackSize);
  if (pack >= options.packWinRates.size() || std::isnan(options.packWinRates[pack])) return design;
  static const std::vector<double> designed = DesignedPackWinRates();
  return std::clamp(design + options.packWinRates[pack] - designed[pack], 0.0, 1.0);
}

// Makes one step toward the goals, not a full solution: a changed ball count changes the
// fingerprint, so the level must be played again before the next step. The returned table has one
// row per level, in the order of levels.
BalanceTable Rebalance(const std::vector<Level>& levels, const BalanceTable& current,
                       const std::vector<PlayResult>& results, RebalanceStats& stats, const RebalanceOptions& options) {
  stats = {};
  BalanceTable next;
  for (const Level& level : levels) {
    Balance b = level.id < static_cast<int>(current.size()) ? current[level.id] : Balance{};
    // A zero in the table, or no row at all, means the level's own ball count and target.
    if (b.balls <= 0) b.balls = level.ballCount;
    if (b.target <= 0) b.target = level.targetScore;
    const PlayResult* r = level.id < static_cast<int>(results.size()) ? &results[level.id] : nullptr;
    // Without a result for exactly this content the row passes through unchanged, though its
    // target may still be lifted at the end.
    if (!r || r->level != level.id || r->fingerprint != FingerprintOf(level)) {
      next.push_back(b);
      continue;
    }
    ++stats.played;
    // Taken after the defaults are filled in, so filling them does not count as a change.
    const Balance before = b;
    const int pack = level.id / kPackSize;
    // The pack range limits only the casual tuning. Skilled losses are mended and targets reset in
    // the other packs too.
    const bool mine = pack >= options.firstPack && pack <= options.lastPack;
    // A level the skilled player lost gets about 30 percent more balls and at least one more: 10
    // asks for 13, and 2 asks for 3, before RoundBalls. Its casual figures are not used this
    // round, and its target stays because no winning score backs a new one.
    if (!r->skilledWon) {
      ++stats.skilledLosses;
      b.balls = RoundBalls(std::max(b.balls + 1.0, b.balls * 1.3));
    } else if (mine && (!options.settle || r->earlyLossRate > kEarlyLossMost)) {
      const bool longLevel = Rows(level) >= kStartFloors;
      bool opening = false, earlyBalls = false;
      if (longLevel && r->earlyLossRate > kEarlyLossLimit && b.opening > kOpeningFloor) {
        // Cuts to 80 percent or in proportion to the early losses, whichever is lower, but not
        // under the floor. Opening 50 with a loss rate of 0.25 compares 40 with 37 and takes 37,
        // if the floor allows.
        b.opening = std::max(kOpeningFloor,
                             std::min(b.opening * 8 / 10, static_cast<int>(b.opening * (1 - r->earlyLossRate))));
        opening = true;
      } else if (longLevel && r->earlyLossRate > kEarlyLossBallsLimit) {
        // Nothing left to soften: the opening rows need more balls to clear in two shots.
        b.balls = RoundBalls(std::max(b.balls + 1.0, b.balls * (1 + r->earlyLossRate)));
        // Remembered so that the win-rate step below does not take back the balls just added.
        earlyBalls = true;
      }
      // Positive when casual players win less often than wanted, which calls for more balls.
      double err = TargetWinRate(level.id, options) - r->casualWinRate;
      if (!options.settle && std::abs(err) > options.tolerance && !(earlyBalls && err < 0)) {
        // The exponential makes equal errors up and down give reciprocal factors. With a gain of
        // 1, an error of 0.2 gives about 1.22 and -0.2 about 0.82. The clamp limits what one round
        // can do.
        double factor = std::clamp(std::exp(options.gain * err), 0.6, 1.8);
        // The softer opening or the extra balls already raise the win rate, so the increase is
        // damped: 1.44 becomes 1.2.
        if ((opening || earlyBalls) && factor > 1) factor = std::sqrt(factor);
        // Fewer balls for a level lost early would only lose it earlier.
        if (r->earlyLossRate > kEarlyLossBallsLimit && factor < 1) factor = 1;
        // Includes balls added above for early losses, so the two increases multiply.
        const int base = b.balls;
        int balls = RoundBalls(base * factor);
        // Rounding must not swallow the step: move at least one count.
        if (factor > 1 && balls <= base) balls = RoundBalls(base + 1.0);
        // Steps down past counts that RoundBalls would bring back to base or higher, until one
        // rounds below it or 3 is reached.
        if (factor < 1 && balls >= base && base > 3) {
          int down = base - 1;
          while (down > 3 && RoundBalls(down) >= base) --down;
          balls = RoundBalls(down);
        }
        // A factor of exactly 1 leaves the count untouched, without even rounding it. Otherwise 3
        // balls is the least.
        if (factor != 1) b.balls = std::max(3, balls);
      }
    }
    // Integer division rounds down to tens: a skilled score of 487, a p90 of 452 and a median of
    // 300 give 480. Adding 10 to the median keeps the target above it even after rounding, as 305
    // gives 310. The least target is 30.
    if (r->skilledWon) b.target = std::max({30, r->skilledScore, r->scoreP90, r->scoreP50 + 10}) / 10 * 10;
    stats.ballChanges += b.balls != before.balls;
    stats.openingChanges += b.opening != before.opening;
    next.push_back(b);
  }
  // Pack medians are compared across the whole catalogue, so a partial list of levels is left as
  // it is.
  if (next.size() == static_cast<size_t>(kLevelCount)) stats.targetsLifted = LiftTargetMedians(next);
  for (size_t i = 0; i < next.size(); ++i) {
    // Counted after the lift, so raised targets are included, and compared with the target in
    // force before this call.
    const int was = i < current.size() && current[i].target > 0 ? current[i].target : levels[i].targetScore;
    stats.targetChanges += next[i].target != was;
  }
  return next;
}

// Covers complete packs only; levels left over at the end of the table give no median.
std::vector<double> PackTargetMedians(const BalanceTable& table) {
  std::vector<double> medians;
  for (size_t first = 0; first + kPackSize <= table.size(); first += kPackSize) {
    std::vector<double> targets;
    for (size_t i = first; i < first + kPackSize; ++i) targets.push_back(table[i].target);
    medians.push_back(Median(targets));
  }
  return medians;
}

// Works upward from the second pack, and each pack is compared with the previous one after that
// one was lifted, so a raise can carry on through later packs. The first pack is not changed.
// Returns how many targets were raised.
int LiftTargetMedians(BalanceTable& table) {
  int lifted = 0;
  for (size_t first = kPackSize; first + kPackSize <= table.size(); first += kPackSize) {
    // The slice is exactly one pack, so element 0 exists. A previous median of 245 makes needed
    // 264 / 10 * 10 = 260, and 240 makes it 250.
    const double previous = PackTargetMedians(BalanceTable(table.begin() + long(first - kPackSize),
                                                           table.begin() + long(first)))[0];
    // Both middle targets at least this: the median is then at least 10 above the previous one.
    const int needed = (static_cast<int>(previous) + 10 + 9) / 10 * 10;
    std::vector<size_t> below;  // the pack's targets under the needed median, highest first
    int atOrAbove = 0;
    for (size_t i = first; i < first + kPackSize; ++i) {
      if (table[i].target >= needed) ++atOrAbove;
      else below.push_back(i);
    }
    // Raising the highest ones first changes the scores least; equal targets stay in level order.
    std::stable_sort(below.begin(), below.end(), [&](size_t a, size_t b) { return table[a].target > table[b].target; });
    // The median of 100 is the mean of the 50th and 51st: 51 targets at or above it.
    const int want = kPackSize / 2 + 1;
    // With 45 targets already high enough, six more are raised to needed. A pack that has enough
    // is left alone.
    for (size_t k = 0; atOrAbove < want && k < below.size(); ++k, ++atOrAbove, ++lifted) table[below[k]].target = needed;
  }
  return lifted;
}

// ---------------------------------------------------------------------------------------------
// The report

namespace {

// Indexed by pack number, so it needs at least as many names as there are packs.
const char* const kPackNames[10] = {"SIMPLE",   "NORMAL",   "REGULAR",   "MEDIUM", "CHALLENGE",
                                    "DIFFICULT", "ADVANCED", "MARVELOUS", "EXPERT", "MASTER"};

std::string Fixed(double v, int digits) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.*f", digits, v);
  return buf;
}

// The same two checks Rebalance makes, so the report and the tuning agree on which results count.
bool Matches(const Level& l, const PlayResult& r) { return r.level == l.id && r.fingerprint == FingerprintOf(l); }

} // namespace

// Writes the CSV, the README and then three plots, and stops at the first failure; files already
// written stay. levels[id] must be the level with that id.
bool WriteReport(const std::string& dir, const std::vector<Level>& levels, const BalanceTable& table,
                 const std::vector<PlayResult>& results, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) {
    error = "cannot create " + dir + ": " + ec.message();
    return false;
  }
  // A level without a table row shows 100, an opening at full strength.
  auto opening = [&](int id) { return id < static_cast<int>(table.size()) ? table[id].opening : 100; };
  // Gives null for a missing or outdated result, and the sections below then treat the level as
  // not played.
  auto result = [&](int id) -> const PlayResult* {
    if (id >= static_cast<int>(results.size()) || !Matches(levels[id], results[id])) return nullptr;
    return &results[id];
  };

  // results.csv
  std::string csv =
      "level,pack,fingerprint,rows,balls,opening,target,skilled_won,skilled_score,skilled_turns,skilled_balls_left,"
      "casual_games,casual_win_rate,designed_win_rate,casual_early_loss_rate,casual_score_p10,casual_score_p50,"
      "casual_score_p90,casual_median_turns,sim_s,wall_s\n";
  for (const Level& l : levels) {
    const PlayResult* r = result(l.id);
    csv += std::to_string(l.id) + "," + std::to_string(l.id / kPackSize) + "," + std::to_string(FingerprintOf(l)) + "," +
           std::to_string(l.Rows()) + "," +
           std::to_string(l.ballCount) + "," + std::to_string(opening(l.id)) + "," + std::to_string(l.targetScore) + ",";
    if (r) {
      csv += std::string(r->skilledWon ? "1" : "0") + "," + std::to_string(r->skilledScore) + "," +
             std::to_string(r->skilledTurns) + "," + std::to_string(r->skilledBallsLeft) + "," +
             std::to_string(r->casualGames) + "," + Fixed(r->casualWinRate, 3) + "," + Fixed(DesignedWinRate(l.id), 3) +
             "," + Fixed(r->earlyLossRate, 3) + "," + std::to_string(r->scoreP10) + "," + std::to_string(r->scoreP50) +
             "," + std::to_string(r->scoreP90) + "," + Fixed(r->medianTurns, 1) + "," + Fixed(r->simSeconds, 1) + "," +
             Fixed(r->wallSeconds, 2) + "\n";
    } else {
      // Six empty fields stand before the designed rate and seven after it, to match the header. A
      // new column has to be added in the header and in both kinds of row.
      csv += ",,,,,," + Fixed(DesignedWinRate(l.id), 3) + ",,,,,,,\n";
    }
  }
  if (!WriteText(fs::path(dir) / "results.csv", csv, error)) return false;

  // README.md
  std::ostringstream md;
  int played = 0, skilledWins = 0;
  double sim = 0, wall = 0;
  for (const Level& l : levels)
    if (const PlayResult* r = result(l.id)) ++played, skilledWins += r->skilledWon, sim += r->simSeconds, wall += r->wallSeconds;
  // The curve's numbers are written out in this text, so a change to DesignedWinRate has to be
  // repeated here.
  md << "# Level balance\n\n"
     << "Made by `levelgen --report` from the level bot's results (`levelbot`, which plays every level on the\n"
     << "game's own play screen, headless). Each level is played once by the skilled player (one-turn look-ahead\n"
     << "over candidate angles) and by the casual player over several seeded games. `levelgen --rebalance` turns\n"
     << "the results into `tools/levelgen/LevelBalance.txt` (ball count, opening-row strength, three-star target)\n"
     << "and the level text resources are generated from it.\n\n"
     << "```\n"
     << "levelbot --out results.jsonl --jobs 8 --games 16   # plays the levels whose content changed since the last run\n"
     << "levelgen --rebalance results.jsonl [--tolerance X] # the next balance table and level texts; repeat both\n"
     << "levelgen --rebalance results.jsonl --reference a.jsonl,b.jsonl --packs 5-5  # aim a pack at other runs' win rate\n"
     << "levelgen --rebalance results.jsonl --settle        # last rounds: mend skilled and early losses, targets\n"
     << "levelbot --out final.jsonl --jobs 8 --games 24 --redo  # one run of the whole catalogue\n"
     << "levelgen --report final.jsonl                      # this report, results.csv and the plots\n"
     << "```\n\n"
     << "Three-star target: the skilled player's score or the casual games' 90th percentile, whichever is higher\n"
     << "(and above the casual median), rounded down to tens; where a pack's median target would not be above the\n"
     << "previous pack's, the targets just under the needed median are raised to it, as few as it takes.\n\n"
     << "Levels with matching results: " << played << " of " << levels.size() << "; won by the skilled player: "
     << skilledWins << ".\n"
     << "Simulated game time " << Fixed(sim / 3600, 1) << " h in " << Fixed(wall / 60, 1)
     << " min of process time (look-ahead included).\n\n"
     << "Designed casual win rate: 0.95 at the start of the first pack, falling by 0.065 a pack to 0.30 at the end\n"
     << "of the last; every tenth level 0.15 lower. Early loss: a casual game lost within its first two shots.\n\n"
     << "![casual win rate](casual_win_rate.png)\n\n![balls](balls.png)\n\n![targets](targets.png)\n\n"
     << "## Packs\n\n"
     << "| pack | skilled wins | casual win rate (designed) | widest miss of a 10-level mean | early loss (mean, worst) | "
        "balls (median, range) | target (median) | skilled score (median) | casual turns (median) | sim s / wall s |\n"
     << "|---|---|---|---|---|---|---|---|---|---|\n";
  for (int p = 0; p < kLevelCount / kPackSize; ++p) {
    // n counts the levels with a matching result and divides the played figures. The designed
    // rate, balls and targets cover the pack's levels whether played or not.
    int wins = 0, n = 0;
    double rate = 0, design = 0, early = 0, earlySum = 0, psim = 0, pwall = 0, miss = 0;
    double blockRate = 0, blockDesign = 0;
    int blockN = 0;
    std::vector<double> balls, targets, scores, turns;
    int bmin = std::numeric_limits<int>::max(), bmax = 0;
    for (int id = p * kPackSize; id < (p + 1) * kPackSize && id < static_cast<int>(levels.size()); ++id) {
      const Level& l = levels[id];
      balls.push_back(l.ballCount);
      targets.push_back(l.targetScore);
      bmin = std::min(bmin, l.ballCount), bmax = std::max(bmax, l.ballCount);
      design += DesignedWinRate(id);
      if (const PlayResult* r = result(id)) {
        ++n;
        wins += r->skilledWon;
        rate += r->casualWinRate;
        early = std::max(early, r->earlyLossRate);
        earlySum += r->earlyLossRate;
        // The design is summed over the same played levels as the measured rate, so a gap in the
        // results does not distort the comparison.
        blockRate += r->casualWinRate, blockDesign += DesignedWinRate(id), ++blockN;
        scores.push_back(r->skilledScore);
        turns.push_back(r->medianTurns);
        psim += r->simSeconds;
        pwall += r->wallSeconds;
      }
      // The tenth level closes a block. Sums of 6.0 measured and 7.0 designed over ten played
      // levels are a miss of 0.1, and the widest one is kept. A block with no results is passed
      // over.
      if (id % 10 == 9) {
        if (blockN) miss = std::max(miss, std::abs(blockRate - blockDesign) / blockN);
        blockRate = blockDesign = 0, blockN = 0;
      }
    }
    md << "| " << p << " " << kPackNames[p] << " | " << wins << "/" << n << " | " << Fixed(n ? rate / n : 0, 2) << " ("
       << Fixed(design / kPackSize, 2) << ") | " << Fixed(miss, 2) << " | " << Fixed(n ? earlySum / n : 0, 2) << ", "
       << Fixed(early, 2) << " | " << Median(balls) << " (" << bmin << "-"
       << bmax << ") | " << Median(targets) << " | " << Median(scores) << " | " << Median(turns) << " | "
       << Fixed(pwall > 0 ? psim / pwall : 0, 0) << " |\n";
  }
  for (int p = 0; p < kLevelCount / kPackSize; ++p) {
    md << "\n## Pack " << p << " " << kPackNames[p] << "\n\n"
       << "| level | rows | balls | opening % | target | skilled won | skilled score | skilled turns | balls left | "
          "casual win rate | designed | early loss | casual score p10 / p50 / p90 | casual turns |\n"
       << "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n";
    for (int id = p * kPackSize; id < (p + 1) * kPackSize && id < static_cast<int>(levels.size()); ++id) {
      const Level& l = levels[id];
      // The README counts levels from 1, while results.csv keeps the id from 0.
      md << "| " << id + 1 << " | " << l.Rows() << " | " << l.ballCount << " | " << opening(id) << " | " << l.targetScore
         << " | ";
      if (const PlayResult* r = result(id)) {
        md << (r->skilledWon ? "yes" : "**no**") << " | " << r->skilledScore << " | " << r->skilledTurns << " | "
           << r->skilledBallsLeft << " | " << Fixed(r->casualWinRate, 2) << " | " << Fixed(DesignedWinRate(id), 2)
           << " | " << Fixed(r->earlyLossRate, 2) << " | " << r->scoreP10 << " / " << r->scoreP50 << " / " << r->scoreP90
           << " | " << r->medianTurns << " |\n";
      } else {
        // The blank cells keep the designed rate under its own heading.
        md << "not played | | | | | " << Fixed(DesignedWinRate(id), 2) << " | | | |\n";
      }
    }
  }
  if (!WriteText(fs::path(dir) / "README.md", md.str(), error)) return false;

  // Plots.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const size_t n = levels.size();
  // The series start as NaN, which marks a level without a value; a zero would look like a
  // measured result.
  Series measured{"casual win rate", 0x9DB7D5, std::vector<double>(n, nan), true};
  Series mean{"mean of 10 levels", 0x1F5FA8, std::vector<double>(n, nan), false};
  Series designed{"designed", 0xE0701A, std::vector<double>(n, nan), false};
  Series early{"early loss", 0xC03030, std::vector<double>(n, nan), true};
  for (size_t i = 0; i < n; ++i) {
    designed.y[i] = DesignedWinRate(static_cast<int>(i));
    if (const PlayResult* r = result(static_cast<int>(i))) measured.y[i] = r->casualWinRate, early.y[i] = r->earlyLossRate;
  }
  // Mean over each block of ten, so the tenth-level dip stays visible in the design line only.
  for (size_t b = 0; b < n; b += 10) {
    // The block's mean is given to its ten places, unplayed ones included, and draws a flat step.
    // A block with nothing played stays NaN.
    double sum = 0;
    int k = 0;
    for (size_t i = b; i < b + 10 && i < n; ++i)
      if (!std::isnan(measured.y[i])) sum += measured.y[i], ++k;
    if (k)
      for (size_t i = b; i < b + 10 && i < n; ++i) mean.y[i] = sum / k;
  }
  Chart rate{"CASUAL WIN RATE BY LEVEL", "", false, 0, 1, {0, 0.25, 0.5, 0.75, 1}, {measured, early, designed, mean}};
  if (!WriteChartPng((fs::path(dir) / "casual_win_rate.png").string(), rate, error)) return false;

  Series balls{"balls", 0x1F5FA8, std::vector<double>(n, nan), true};
  Series left{"skilled balls at the end", 0x7CB36B, std::vector<double>(n, nan), true};
  // The axis grows with the largest count seen, and 10 is the least it allows for.
  double top = 10;
  for (size_t i = 0; i < n; ++i) {
    balls.y[i] = levels[i].ballCount;
    top = std::max(top, balls.y[i]);
    if (const PlayResult* r = result(static_cast<int>(i))) left.y[i] = r->skilledBallsLeft, top = std::max(top, left.y[i]);
  }
  std::vector<double> ticks;
  // Ticks at 1 and 3 times the powers of ten lie almost evenly on a log scale.
  for (double t = 1; t <= top * 1.5; t *= 10) ticks.push_back(t), ticks.push_back(t * 3);
  Chart ballChart{"BALLS PER LEVEL (LOG SCALE)", "", true, 2, top * 1.5, ticks, {left, balls}};
  if (!WriteChartPng((fs::path(dir) / "balls.png").string(), ballChart, error)) return false;

  Series target{"target", 0xE0701A, std::vector<double>(n, nan), true};
  Series casualMedian{"casual median score", 0x9DB7D5, std::vector<double>(n, nan), true};
  double tmax = 100;
  for (size_t i = 0; i < n; ++i) {
    target.y[i] = levels[i].targetScore;
    tmax = std::max(tmax, target.y[i]);
    // A median score of 0 has no place on a log scale, so it is drawn as 1.
    if (const PlayResult* r = result(static_cast<int>(i))) casualMedian.y[i] = std::max(1, r->scoreP50);
  }
  ticks.clear();
  for (double t = 10; t <= tmax * 1.5; t *= 10) ticks.push_back(t), ticks.push_back(t * 3);
  Chart targetChart{"THREE-STAR TARGET PER LEVEL (LOG SCALE)", "", true, 10, tmax * 1.5, ticks, {casualMedian, target}};
  return WriteChartPng((fs::path(dir) / "targets.png").string(), targetChart, error);
}

} // namespace levelgen
