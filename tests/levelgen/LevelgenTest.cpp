// The level catalogue: the committed level text resources and the generator that writes them.
#include "../../tools/levelgen/LevelDesign.cpp"
#include "../../tools/levelgen/Balance.cpp"
#include "../../tools/levelgen/Plot.cpp"

#include <gtest/gtest.h>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <unistd.h>

namespace {

using namespace levelgen;

// Reads the bytes unchanged, so MatchTheGenerator can compare files with the rendered text byte
// for byte. A file that cannot be opened gives an empty string rather than an error, and callers
// notice it through their line counts or comparisons.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Non-empty lines, "\r\n" treated as "\n" (as the game's reader does).
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::string line;
  std::istringstream in(text);
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A line that held nothing but "\r" is empty by now and is dropped too, so blank lines never
    // count as levels.
    if (!line.empty()) out.push_back(line);
  }
  return out;
}

// Keeps empty parts: "a,,b" gives "a", "" and "b", and an empty string gives one empty part. The
// results table relies on this, because a level without results has empty fields and must still
// have as many fields as the header.
std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t p = s.find(sep, start);
    // For the last part p is npos, so the length is huge and substr cuts it at the end of the
    // string.
    out.push_back(s.substr(start, p - start));
    if (p == std::string::npos) return out;
    start = p + 1;
  }
}

// Accepts a decimal number only if it fills the whole string: "12x", " 5", "+5", an empty string
// and a number too large for int are all refused. A leading minus is fine, which the triangle
// codes need.
bool ParseInt(const std::string& s, int& v) {
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && end == s.data() + s.size();
}

// The grid text form: rows split on ",", empty rows skipped, cells on ";".
std::vector<std::vector<std::string>> Grid(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  // A comma at the end of the line therefore adds no row. Empty cells inside a row are kept, so
  // that ParseInt can report them.
  for (const std::string& row : Split(text, ','))
    if (!row.empty()) rows.push_back(Split(row, ';'));
  return rows;
}

bool IsHexColour(const std::string& s) {
  if (s.size() != 6) return false;
  // Upper and lower case both pass. The cast matters because isxdigit is undefined for negative
  // values, which a plain char can hold.
  for (char ch : s)
    if (!std::isxdigit(static_cast<unsigned char>(ch))) return false;
  return true;
}

const std::filesystem::path kToolDir = std::filesystem::path(PELLORIA_TEST_DIR) / ".." / ".." / "tools" / "levelgen";
const std::filesystem::path kReportDir = std::filesystem::path(PELLORIA_TEST_DIR) / ".." / ".." / "docs" / "levels";

// The committed balance table, as levelgen reads it.
const BalanceTable& CommittedBalance() {
  // Read once, on the first call, and shared by all tests. If the read fails, the failure is
  // reported in whichever test asked first; later tests get the same table without a new message.
  static const BalanceTable table = [] {
    BalanceTable t;
    std::string error;
    EXPECT_TRUE(ReadBalance((kToolDir / "LevelBalance.txt").string(), t, error)) << error;
    return t;
  }();
  return table;
}

// Generating all levels is done once and the result is shared, so tests must copy a level before
// changing it. Tests index this list by level id, which relies on position and id being the same.
const std::vector<Level>& Catalogue() {
  static const std::vector<Level> levels = GenerateAll(kDefaultSeed, CommittedBalance());
  return levels;
}

// One level as read from one line of each of the four files. The three grids share their row and
// column indexes, with row 0 the first row written.
struct Parsed {
  int rows = 0, ballCount = 0, targetScore = 0, colourful = 0, maxValue = 0;
  std::vector<std::vector<int>> type, value;
  std::vector<std::vector<std::string>> colour;
};

// Reads the committed resources with nothing but the text form; every fault is reported with its
// line.
std::vector<Parsed> ParseResources() {
  std::filesystem::path dir = std::filesystem::path(PELLORIA_SOURCE_RESOURCES) / "Level";
  auto config = Lines(ReadFile(dir / kConfigFile));
  auto types = Lines(ReadFile(dir / kTypeFile));
  auto values = Lines(ReadFile(dir / kValueFile));
  auto colours = Lines(ReadFile(dir / kColourFile));
  EXPECT_EQ(config.size(), 1000u);
  EXPECT_EQ(types.size(), 1000u);
  EXPECT_EQ(values.size(), 1000u);
  EXPECT_EQ(colours.size(), 1000u);
  std::vector<Parsed> out;
  // Stops at the shortest file, so a missing line is reported by the counts above and does not
  // lead to reading past the end of another list.
  size_t n = std::min({config.size(), types.size(), values.size(), colours.size()});
  for (size_t i = 0; i < n; ++i) {
    SCOPED_TRACE("line " + std::to_string(i));
    Parsed p;
    auto fields = Split(config[i], ',');
    std::vector<int> f(fields.size());
    bool ok = fields.size() == 5;
    // After the first bad field the remaining ones are not parsed. The fields f[0] to f[4] are
    // read only once this has confirmed that there are exactly five and that all are numbers.
    for (size_t k = 0; k < fields.size(); ++k) ok = ok && ParseInt(fields[k], f[k]);
    EXPECT_TRUE(ok) << config[i];
    // A level with a bad config line is left out, which would shift all later levels by one.
    // Callers have to check the size of the result before treating a position as a level id.
    if (!ok) continue;
    // The first config field counts from 1, while the tests count levels from 0: the line for
    // level 0 begins with 1.
    EXPECT_EQ(f[0], static_cast<int>(i) + 1);
    p.ballCount = f[1];
    p.targetScore = f[2];
    p.colourful = f[3];
    p.maxValue = f[4];
    auto tg = Grid(types[i]), vg = Grid(values[i]);
    p.colour = Grid(colours[i]);
    EXPECT_EQ(tg.size(), vg.size());
    EXPECT_EQ(tg.size(), p.colour.size());
    for (const auto* grid : {&tg, &vg})
      for (const auto& row : *grid) {
        EXPECT_EQ(row.size(), 9u);
        std::vector<int> ints;
        for (const std::string& cell : row) {
          // A cell that cannot be parsed stays 0 and is still stored, so the cells after it keep
          // their columns.
          int v = 0;
          EXPECT_TRUE(ParseInt(cell, v)) << "cell '" << cell << "'";
          ints.push_back(v);
        }
        (grid == &tg ? p.type : p.value).push_back(ints);
      }
    for (const auto& row : p.colour) {
      EXPECT_EQ(row.size(), 9u);
      for (const std::string& cell : row) EXPECT_TRUE(IsHexColour(cell)) << "colour '" << cell << "'";
    }
    p.rows = static_cast<int>(tg.size());
    out.push_back(std::move(p));
  }
  return out;
}

TEST(LevelResources, ParseAndKeepTheirInvariants) {
  std::vector<Parsed> levels = ParseResources();
  // Has to be fatal: the checks below index levels up to 999 and take the position as the level
  // number.
  ASSERT_EQ(levels.size(), 1000u);
  std::set<int> rowCounts;
  for (size_t i = 0; i < levels.size(); ++i) {
    SCOPED_TRACE("level " + std::to_string(i));
    const Parsed& p = levels[i];
    rowCounts.insert(p.rows);
    EXPECT_GE(p.rows, 5);
    EXPECT_LE(p.rows, 40);
    EXPECT_GE(p.targetScore, 3);
    EXPECT_GE(p.ballCount, 1);
    EXPECT_TRUE(p.colourful == 0 || p.colourful == 1);
    int maxValue = 0, bricks = 0;
    std::set<std::string> brickColours;
    for (int r = 0; r < p.rows && r < static_cast<int>(p.value.size()); ++r)
      for (int c = 0; c < 9 && c < static_cast<int>(p.type[r].size()); ++c) {
        int t = p.type[r][c], v = p.value[r][c];
        // Plain bricks are 1, triangles -4 to -1 and special bricks 15 to 18; items are 2, 3 and 5
        // to 14. Code 4 belongs to neither group, so it fails the check below just like any code
        // out of range.
        bool brick = t == 1 || (t >= -4 && t <= -1) || (t >= 15 && t <= 18);
        bool item = t == 2 || t == 3 || (t >= 5 && t <= 14);
        EXPECT_TRUE(brick || item || t == 0) << "code " << t;
        // Checks both directions at once: a brick without strength fails, and so does an item or
        // empty cell that carries a value.
        EXPECT_EQ(v > 0, brick) << "row " << r << " column " << c << " code " << t << " value " << v;
        EXPECT_GE(v, 0);
        maxValue = std::max(maxValue, v);
        bricks += brick;
        // Items and empty cells are left out, so their colours cannot make up the two that a
        // colourful level needs.
        if (brick) brickColours.insert(p.colour[r][c]);
        if (!p.colourful) {
          EXPECT_EQ(p.colour[r][c], "FFFFFF");
        }
      }
    EXPECT_GT(bricks, 0);
    // The config line repeats the highest brick value of the level; it is recomputed here from the
    // grid so the two files cannot drift apart.
    EXPECT_EQ(p.maxValue, maxValue);
    if (p.colourful) {
      EXPECT_GE(brickColours.size(), 2u) << "a picture has colours";
    }
  }
  // Row 0 is written first and comes in first, two turns from the dead line on a long level:
  // the bricks of the first quarter of a long level's rows are softer than those of the last.
  auto mean = [](const Parsed& p, int from, int to) {
    // Averages over bricks only. Items and empty cells have value 0 and would otherwise pull down
    // rows that hold few bricks. A range without bricks gives 0.
    double sum = 0;
    int n = 0;
    for (int r = from; r < to; ++r)
      for (int v : p.value[r])
        if (v > 0) sum += v, ++n;
    return n ? sum / n : 0.0;
  };
  for (size_t i = 0; i < levels.size(); ++i) {
    const Parsed& p = levels[i];
    // Short levels are not compared. With 40 rows the quarters are rows 0 to 9 and 30 to 39; with
    // 23 rows, 23 / 4 gives 5, so rows 0 to 4 against 18 to 22. The second condition keeps mean()
    // within the value grid.
    if (p.rows < 20 || p.value.size() != static_cast<size_t>(p.rows)) continue;
    EXPECT_LT(mean(p, 0, p.rows / 4), mean(p, p.rows - p.rows / 4, p.rows)) << "level " << i;
  }
  EXPECT_TRUE(rowCounts.count(5)) << "a 5-row level";
  EXPECT_TRUE(rowCounts.count(40)) << "a 40-row level";
  EXPECT_EQ(levels[0].rows, 5);
  EXPECT_EQ(levels[999].rows, 40);
}

TEST(LevelResources, MatchTheGenerator) {
  // The committed files are the generator's output; rerun levelgen after changing it.
  Resources fresh = Render(Catalogue());
  std::filesystem::path dir = std::filesystem::path(PELLORIA_SOURCE_RESOURCES) / "Level";
  // Comparing inside EXPECT_TRUE keeps a mismatch to a short message, where EXPECT_EQ would print
  // the contents of both files.
  EXPECT_TRUE(ReadFile(dir / kConfigFile) == fresh.config);
  EXPECT_TRUE(ReadFile(dir / kTypeFile) == fresh.type);
  EXPECT_TRUE(ReadFile(dir / kValueFile) == fresh.value);
  EXPECT_TRUE(ReadFile(dir / kColourFile) == fresh.colour);
}

TEST(LevelGenerator, IsDeterministicAndLevelsStandAlone) {
  Resources a = Render(Catalogue());
  // Catalogue() is cached, so a second real run needs a direct call of GenerateAll. State carried
  // over between runs or from level to level would show up here or in the single levels below.
  Resources b = Render(GenerateAll(kDefaultSeed, CommittedBalance()));
  EXPECT_TRUE(a.config == b.config && a.type == b.type && a.value == b.value && a.colour == b.colour);
  for (int id : {0, 57, 433, 999}) {
    // The table may be shorter than the catalogue, or empty when there is no balance file. A level
    // without an entry is generated with a null balance.
    const Balance* balance = id < static_cast<int>(CommittedBalance().size()) ? &CommittedBalance()[id] : nullptr;
    Level alone = GenerateLevel(id, kDefaultSeed, balance);
    EXPECT_EQ(TypeLine(alone), TypeLine(Catalogue()[id])) << id;
    EXPECT_EQ(ConfigLine(alone), ConfigLine(Catalogue()[id])) << id;
  }
  Resources other = Render(GenerateAll(kDefaultSeed + 1, CommittedBalance()));
  EXPECT_NE(other.type, a.type) << "the seed must matter";
}

TEST(LevelGenerator, IntroducesPiecesGradually) {
  const auto& levels = Catalogue();
  std::set<int> firstCodes;
  for (const Row& row : levels[0].type)
    for (int t : row) firstCodes.insert(t);
  EXPECT_EQ(firstCodes, (std::set<int>{0, 1, 2})) << "the first level has plain bricks and extra balls only";

  // code -> first level id on which it may appear; it must not come earlier and must show up on
  // that level.
  const std::map<int, int> introduced = {
      {2, 0},   {3, 5},   {-1, 8},  {8, 12},  {9, 18},  {10, 26}, {15, 35}, {5, 45},  {16, 55},
      {17, 65}, {6, 75},  {7, 85},  {18, 95}, {11, 100}, {12, 110}, {13, 120}, {14, 130}};
  // Levels are visited in id order and emplace keeps the entry already there, so each code ends up
  // with the lowest id that uses it. The four triangle codes are folded into -1, because they are
  // introduced together as one piece.
  std::map<int, int> first;
  for (const Level& l : levels)
    for (const Row& row : l.type)
      for (int t : row) first.emplace(t < 0 ? -1 : t, l.id);
  // A code that never occurs is created here with id 0 and so fails against its expected level.
  // Code 2 is the one expected on level 0, and the set check above already proves that it is
  // there.
  for (auto [code, id] : introduced) EXPECT_EQ(first[code], id) << "code " << code;

  // Collected over all levels from 900 on: the pack as a whole must use every code, not each
  // level.
  std::set<int> lastPack;
  for (const Level& l : levels)
    if (l.id >= 900)
      for (const Row& row : l.type)
        for (int t : row) lastPack.insert(t);
  for (int code : {-4, -3, -2, -1, 1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18})
    EXPECT_TRUE(lastPack.count(code)) << "the last pack uses code " << code;
}

TEST(LevelGenerator, TrianglesSlopeTowardsOpenCells) {
  // Codes -1..-4 are the triangle templates with the right angle at the bottom left, bottom
  // right, top right and top left (row 0 at the bottom): the two sides away from the right
  // angle face cells without bricks, the other two lean on bricks or the side wall.
  struct Side {
    // Each triangle code has two entries, one for the row above or below and one for the column
    // beside it. Code -1, with its right angle at the bottom left, must be open above and to the
    // right.
    int code, dr, dc; // an open neighbour
  } open[] = {{-1, 1, 0}, {-1, 0, 1}, {-2, 1, 0}, {-2, 0, -1}, {-3, -1, 0}, {-3, 0, -1}, {-4, -1, 0}, {-4, 0, 1}};
  int triangles = 0;
  for (const Level& l : Catalogue())
    for (int r = 0; r < l.Rows(); ++r)
      for (int c = 0; c < kColumns; ++c) {
        if (l.type[r][c] >= 0) continue;
        ++triangles;
        for (const Side& s : open) {
          if (s.code != l.type[r][c]) continue;
          int rr = r + s.dr, cc = c + s.dc;
          bool inside = rr >= 0 && rr < l.Rows() && cc >= 0 && cc < kColumns;
          // A sideways neighbour must exist: code -1 in the last column would slope against the
          // wall and fails. Beyond the top or bottom row there is no cell, which counts as open.
          EXPECT_TRUE(s.dc == 0 || inside) << "level " << l.id << ": slope against the wall";
          if (inside) {
            EXPECT_FALSE(IsBrickCode(l.type[rr][cc])) << "level " << l.id << " row " << r << " column " << c;
          }
        }
      }
  // Makes sure the loop has really checked something; without triangles every expectation above
  // would be skipped.
  EXPECT_GT(triangles, 1000);
}

TEST(LevelGenerator, DifficultyRisesFromPackToPack) {
  const auto& levels = Catalogue();
  // Takes its list by value because sorting reorders it. For an even count it returns the upper of
  // the two middle values: with 100 levels, the 51st smallest.
  auto median = [](std::vector<int> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  int prevValue = 0, prevRows = 0, prevBalls = 0;
  for (int pack = 0; pack < 10; ++pack) {
    std::vector<int> values, rows, balls;
    int colourful = 0;
    for (int i = pack * 100; i < pack * 100 + 100; ++i) {
      values.push_back(levels[i].maxValue);
      rows.push_back(levels[i].Rows());
      balls.push_back(levels[i].ballCount);
      colourful += levels[i].colourful;
    }
    // Brick strength and ball count must rise strictly from pack to pack, while the number of rows
    // may stay level. The previous values start at 0, so the first pack passes with any positive
    // medians.
    EXPECT_GT(median(values), prevValue) << "pack " << pack;
    EXPECT_GE(median(rows), prevRows) << "pack " << pack;
    EXPECT_GT(median(balls), prevBalls) << "pack " << pack;
    EXPECT_GE(colourful, 3) << "pack " << pack;
    prevValue = median(values);
    prevRows = median(rows);
    prevBalls = median(balls);
  }
  EXPECT_LE(levels[0].maxValue, 10);
  EXPECT_GE(levels[0].ballCount, 10) << "the first level is generous";
}

// The committed results of the level bot (docs/levels/results.csv) are of exactly these levels, and
// show what the balance has reached: every level won by the skilled player, the casual win rate on its
// design in the packs balanced twice (0 to 5) and falling from the first pack to the last, the tenth
// levels harder, casual games mostly past the opening rows in every pack, targets above the casual median.
TEST(LevelResources, EveryLevelIsProvenByPlay) {
  auto rows = Lines(ReadFile(kReportDir / "results.csv"));
  ASSERT_EQ(rows.size(), 1001u) << "a header and one row per level";
  const std::vector<std::string> header = Split(rows[0], ',');
  // Finds columns by their header name, so the order of columns in the results file may change
  // without touching this test.
  auto column = [&](const std::string& name) {
    auto it = std::find(header.begin(), header.end(), name);
    EXPECT_NE(it, header.end()) << name;
    return static_cast<size_t>(it - header.begin());
  };
  const size_t level = column("level"), fingerprint = column("fingerprint"), balls = column("balls"),
               target = column("target"), won = column("skilled_won"), rate = column("casual_win_rate"),
               early = column("casual_early_loss_rate"), p50 = column("casual_score_p50"),
               skilledScore = column("skilled_score"), games = column("casual_games");
  double packRate[10] = {}, packDesign[10] = {}, blockRate = 0, blockDesign = 0, tenth = 0, others = 0;
  std::set<std::string> gameCounts;
  for (size_t i = 1; i < rows.size(); ++i) {
    auto f = Split(rows[i], ',');
    // Fatal, because the fields are read below by column position and a short line would be read
    // past its end.
    ASSERT_EQ(f.size(), header.size()) << rows[i];
    const Level& l = Catalogue()[i - 1];
    SCOPED_TRACE("level id " + std::to_string(l.id));
    EXPECT_EQ(f[level], std::to_string(l.id));
    // Ties the result to the exact content of the level. When the generator or the balance changes
    // a level, its old results no longer match and the bot has to play it again.
    EXPECT_EQ(f[fingerprint], std::to_string(FingerprintOf(l))) << "results of another catalogue";
    EXPECT_EQ(f[balls], std::to_string(l.ballCount));
    EXPECT_EQ(f[target], std::to_string(l.targetScore));
    EXPECT_EQ(f[won], "1") << "the skilled player wins every level";
    gameCounts.insert(f[games]);
    EXPECT_LE(std::stod(f[early]), 0.5) << "most casual games get past the opening rows";
    EXPECT_GE(l.targetScore, std::stoi(f[p50]) + 10) << "three stars are more than a casual game's median";
    // The target may lie less than 10 below the skilled score, as rounding down to tens leaves it:
    // a score of 4321 allows 4320, but not 4311. Targets above the score pass, since
    // LiftTargetMedians may raise them.
    EXPECT_GT(l.targetScore + 10, std::stoi(f[skilledScore])) << "three stars are what the skilled player made";
    const double r = std::stod(f[rate]);
    // Each level adds its share of the pack average, so after the loop packRate[p] and
    // packDesign[p] are means.
    packRate[l.id / kPackSize] += r / kPackSize;
    packDesign[l.id / kPackSize] += DesignedWinRate(l.id) / kPackSize;
    (l.id % 10 == 9 ? tenth : others) += r;
    blockRate += r / 10, blockDesign += DesignedWinRate(l.id) / 10;
    // Blocks run over ids 0 to 9, 10 to 19 and so on. The check falls on the last level of the
    // block, and both sums must be reset there or the next block would include this one.
    if (l.id % 10 == 9) {
      EXPECT_NEAR(blockRate, blockDesign, 0.2) << "the ten levels up to here follow the design";
      blockRate = blockDesign = 0;
    }
  }
  EXPECT_EQ(gameCounts.size(), 1u) << "one run with one setting";
  for (int p = 0; p < 10; ++p) EXPECT_NEAR(packRate[p], packDesign[p], 0.08) << "pack " << p;
  // The sums cover 100 tenth levels and 900 others. If the others are won at 0.50 on average, the
  // tenth levels must stay below 0.45.
  EXPECT_LT(tenth / 100, others / 900 - 0.05) << "every tenth level is a harder one";
  EXPECT_GE(packRate[0], 0.8) << "the first pack is won by most";
  EXPECT_GT(packRate[0], packRate[9] + 0.4) << "and the last by few";
  const std::vector<double> medians = PackTargetMedians(CommittedBalance());
  ASSERT_EQ(medians.size(), 10u);
  for (int p = 1; p < 10; ++p) EXPECT_GT(medians[p], medians[p - 1]) << "three stars ask more in pack " << p;
}

// The design the balance follows: high at the start, falling smoothly pack after pack, every tenth
// level a harder one.
TEST(Balance, DesignedWinRateFallsAndEveryTenthLevelIsHarder) {
  EXPECT_DOUBLE_EQ(DesignedWinRate(0), 0.95);
  double previousPack = 1;
  for (int p = 0; p < 10; ++p) {
    double mean = 0;
    for (int i = 0; i < kPackSize; ++i) {
      int id = p * kPackSize + i;
      mean += DesignedWinRate(id) / kPackSize;
      // A level whose id ends in 9 must drop by more than 0.1 from the one before. The others may
      // only fall, and by less than 0.01. Ids ending in 0 are not compared, because the rate
      // climbs back there after the harder level.
      if (id % 10 == 9) {
        EXPECT_LT(DesignedWinRate(id), DesignedWinRate(id - 1) - 0.1) << id;
      } else if (id > 0 && id % 10 != 0) {
        EXPECT_LE(DesignedWinRate(id), DesignedWinRate(id - 1)) << id;
        EXPECT_GT(DesignedWinRate(id), DesignedWinRate(id - 1) - 0.01) << "smooth at " << id;
      }
    }
    EXPECT_LT(mean, previousPack) << "pack " << p;
    previousPack = mean;
  }
  EXPECT_GT(DesignedWinRate(999), 0.05);
}

// What one round of rebalancing does with a level's results.
TEST(Balance, RebalanceFollowsWhatThePlayersDid) {
  const Level& shortLevel = Catalogue()[45];  // fewer rows than the floors brought in at the start
  const Level& longLevel = Catalogue()[555];
  // The cases depend on which side of kStartFloors these two levels fall. If the generator changes
  // their length, the test stops here instead of checking the wrong rule.
  ASSERT_LT(shortLevel.Rows(), kStartFloors);
  ASSERT_GE(longLevel.Rows(), kStartFloors);
  // rateOffDesign is added to the level's designed casual win rate, and early is the share of
  // casual games lost early. The ball limits are percentages, while opening is the exact strength
  // expected afterwards. The last two fields have defaults, so most cases leave them out.
  struct Case {
    const char* what;
    const Level* level;
    bool skilledWon;
    double rateOffDesign, early;
    bool stale;
    int ballsMin, ballsMax;  // in percent of the current count
    int opening;
    RebalanceOptions options = {};
    int openingBefore = 100;
  };
  const RebalanceOptions settle{.settle = true};
  // Leaves out the pack of level 555, which is pack 5.
  const RebalanceOptions otherPacks{.firstPack = 0, .lastPack = 4};
  const RebalanceOptions tight{.tolerance = 0.05};
  const RebalanceOptions strong{.gain = 2.0};
  // Reading an entry: "lost at the opening" has the win rate on the design and 60% early losses,
  // so the balls stay at 100% and the opening drops from 100 to 40. With 25% early losses it drops
  // to 75. Once the opening is at kOpeningFloor, early losses are answered with balls instead.
  const Case cases[] = {
      {"skilled player lost", &longLevel, false, 0, 0, false, 125, 200, 100},
      {"on the design", &longLevel, true, 0.05, 0, false, 100, 100, 100},
      {"casual games win too often", &longLevel, true, 0.5, 0, false, 55, 70, 100},
      {"casual games lose too often", &longLevel, true, -0.4, 0, false, 135, 165, 100},
      {"a stronger gain steps further", &longLevel, true, -0.4, 0, false, 170, 190, 100, strong},
      {"the step is capped", &longLevel, true, 0.9, 0, false, 55, 65, 100, strong},
      {"lost at the opening", &longLevel, true, 0, 0.6, false, 100, 100, 40},
      {"lost at the opening a little", &longLevel, true, 0, 0.25, false, 100, 100, 75},
      {"softening stops at the floor", &longLevel, true, 0, 0.25, false, 100, 100, kOpeningFloor, {}, 12},
      {"lost early at the floor: more balls", &longLevel, true, 0, 0.6, false, 150, 170, kOpeningFloor, {},
       kOpeningFloor},
      {"lost early at the floor and too often: the two steps meet halfway", &longLevel, true, -0.4, 0.6, false, 170,
       300, kOpeningFloor, {}, kOpeningFloor},
      {"lost early at the floor, yet won too often: no fewer balls", &longLevel, true, 0.3, 0.35, false, 125, 150,
       kOpeningFloor, {}, kOpeningFloor},
      {"lost early a little at the floor: the win rate decides", &longLevel, true, -0.4, 0.25, false, 105, 250,
       kOpeningFloor, {}, kOpeningFloor},
      {"a short level has no opening to soften", &shortLevel, true, 0, 0.6, false, 100, 100, 100},
      {"results of other content", &longLevel, false, 0.9, 0.9, true, 100, 100, 100},
      {"settling keeps what plays", &longLevel, true, -0.4, 0.3, false, 100, 100, 100, settle},
      {"settling keeps a level lost early by fewer than half", &longLevel, true, -0.4, 0.45, false, 100, 100, 100,
       settle},
      {"settling mends a level lost early by most", &longLevel, true, -0.4, 0.6, false, 100, 100, 40, settle},
      {"settling mends it at the floor with balls", &longLevel, true, -0.4, 0.6, false, 150, 170, kOpeningFloor,
       settle, kOpeningFloor},
      {"settling still mends a skilled loss", &longLevel, false, 0, 0.6, false, 125, 200, 100, settle},
      {"a pack left out keeps what plays", &longLevel, true, 0.5, 0.6, false, 100, 100, 100, otherPacks},
      {"a pack left out still mends a skilled loss", &longLevel, false, 0, 0, false, 125, 200, 100, otherPacks},
      {"a tighter tolerance moves a smaller miss", &longLevel, true, 0.1, 0, false, 70, 95, 100, tight},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Level& l = *c.level;
    std::vector<Level> levels = {l};
    // The current table and the results are looked up by level id, so both must reach up to it.
    // The returned table follows the order of the levels passed in, which is why the single
    // level's entry is next[0].
    BalanceTable current(l.id + 1);
    current[l.id] = {l.ballCount, c.openingBefore, l.targetScore};
    std::vector<PlayResult> results(kLevelCount);
    PlayResult& r = results[l.id];
    r.level = l.id;
    // Flipping one bit guarantees a different fingerprint, so the result counts as belonging to
    // other content.
    r.fingerprint = c.stale ? FingerprintOf(l) ^ 1 : FingerprintOf(l);
    r.skilledWon = c.skilledWon;
    r.skilledScore = 4321;
    // Set apart from the skilled score to show which one the target follows: the 4320 expected
    // below comes from 4321, not from 3000.
    r.scoreP90 = 3000;
    // The clamp keeps the made-up rate a valid share: a level designed at 0.4 with 0.9 added would
    // be 1.0, not 1.3.
    r.casualWinRate = std::clamp(DesignedWinRate(l.id) + c.rateOffDesign, 0.0, 1.0);
    r.earlyLossRate = c.early;
    RebalanceStats stats;
    BalanceTable next = Rebalance(levels, current, results, stats, c.options);
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(stats.played, c.stale ? 0 : 1);
    // Multiplying both sides by 100 compares percentages without rounding. For a level with 40
    // balls, a minimum of 125 asks for at least 50.
    EXPECT_GE(next[0].balls * 100, l.ballCount * c.ballsMin) << next[0].balls << " of " << l.ballCount;
    EXPECT_LE(next[0].balls * 100, l.ballCount * c.ballsMax) << next[0].balls << " of " << l.ballCount;
    EXPECT_EQ(next[0].opening, c.opening);
    // The target is taken from the skilled score rounded down to tens, but only from a current
    // result that the skilled player won; otherwise the old target stays.
    EXPECT_EQ(next[0].target, c.stale || !c.skilledWon ? l.targetScore : 4320);
  }
}

// Aiming at a reference run: each pack's aim moves by the reference's pack rate less the designed
// one, so the pack lands on the reference while its levels keep the design's shape; a pack the
// reference has no results for keeps the design.
TEST(Balance, AReferenceRunMovesThePackAimAndKeepsItsShape) {
  const std::vector<double> designed = DesignedPackWinRates();
  ASSERT_EQ(designed.size(), 10u);
  // Two runs: pack 5 at 0.7 and 0.5 (one level missing from the second), pack 6 only in the first.
  std::vector<PlayResult> a(kLevelCount), b(kLevelCount);
  for (int id = 500; id < 600; ++id) {
    a[id].level = id, a[id].casualWinRate = 0.7;
    // The gap shows that a missing level is left out and not counted as 0. Counted as 0, the
    // second run would average 0.495 and the two runs 0.5975 instead of 0.6.
    if (id != 550) b[id].level = id, b[id].casualWinRate = 0.5;
  }
  for (int id = 600; id < 700; ++id) a[id].level = id, a[id].casualWinRate = 0.4;
  const std::vector<double> rates = PackWinRates({a, b});
  ASSERT_EQ(rates.size(), 10u);
  EXPECT_NEAR(rates[5], 0.6, 1e-12) << "the runs averaged, each over the levels it has";
  // NaN stands for "no reference" and is unequal even to itself, so it has to be tested with
  // isnan.
  EXPECT_TRUE(std::isnan(rates[6])) << "a pack missing from one run has no reference";
  EXPECT_TRUE(std::isnan(rates[0]));

  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    int id;
    std::vector<double> packRates;
    double target;
  };
  // The aim is the level's design plus the pack's reference rate minus the pack's designed rate,
  // kept within 0 and 1. For pack 5 with a reference of 0.6, every level moves by 0.6 -
  // designed[5], so differences between its levels stay. The list may be empty or shorter than ten
  // packs.
  const Case cases[] = {
      {"no reference: the design", 555, {}, DesignedWinRate(555)},
      {"a pack on its design keeps it", 555, designed, DesignedWinRate(555)},
      {"a pack measured higher aims higher", 555, rates, DesignedWinRate(555) + 0.6 - designed[5]},
      {"the tenth level stays the harder one", 559, rates, DesignedWinRate(559) + 0.6 - designed[5]},
      {"a pack without a reference keeps the design", 655, rates, DesignedWinRate(655)},
      {"a pack beyond the list keeps the design", 955, {nan, 0.5}, DesignedWinRate(955)},
      {"never above every game won", 5, {designed[0] + 0.2}, 1.0},
      {"never below none", 999, std::vector<double>(10, 0.0), 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RebalanceOptions options;
    options.packWinRates = c.packRates;
    EXPECT_NEAR(TargetWinRate(c.id, options), c.target, 1e-12);
  }

  // The rebalancer steers by that aim: a level on its design in a pack whose reference is 0.2 higher
  // is played too hard and gets more balls; with the design it keeps them.
  const Level& l = Catalogue()[555];
  std::vector<PlayResult> results(kLevelCount);
  results[555].level = 555, results[555].fingerprint = FingerprintOf(l), results[555].skilledWon = true;
  results[555].casualWinRate = DesignedWinRate(555);
  BalanceTable current(556);
  current[555] = {l.ballCount, 100, l.targetScore};
  RebalanceStats stats;
  RebalanceOptions higher;
  // Starting from the designed rates makes pack 5 the only one whose aim moves.
  higher.packWinRates = designed;
  higher.packWinRates[5] += 0.2;
  EXPECT_GT(Rebalance({l}, current, results, stats, higher)[0].balls, l.ballCount);
  EXPECT_EQ(Rebalance({l}, current, results, stats, {})[0].balls, l.ballCount);
}

// Three stars ask more pack after pack: a pack whose median target is not above the one before is
// lifted, as few targets as it takes and none lowered.
TEST(Balance, TargetMediansRisePackByPack) {
  BalanceTable table(kLevelCount);
  for (int id = 0; id < kLevelCount; ++id) {
    const int pack = id / kPackSize, index = id % kPackSize;
    // Fields are balls, opening and target. The targets of pack p run from 1000 * (p + 1) in steps
    // of 10, so the median, the mean of the two middle values, is 495 above the start: 3495 for
    // pack 2.
    table[id] = {10, 100, 1000 * (pack + 1) + 10 * index};
  }
  for (int index = 0; index < kPackSize; ++index) {
    table[300 + index].target = 2000 + 10 * index;  // pack 3 falls back under pack 2 (3000 to 3990)
    table[600 + index].target = 6495;               // pack 6 level with pack 5's median of 6495
  }
  const BalanceTable before = table;
  // The median rests on the 50th and 51st smallest of 100 targets, so both must reach the new
  // value along with the 49 above them: 51 lifts in each of the two packs. Lifting 50 would leave
  // one middle value low.
  EXPECT_EQ(LiftTargetMedians(table), 51 + 51);
  std::vector<double> medians = PackTargetMedians(table);
  ASSERT_EQ(medians.size(), 10u);
  for (int p = 1; p < 10; ++p) EXPECT_GE(medians[p], medians[p - 1] + 10) << "pack " << p;
  EXPECT_EQ(medians[3], 3510) << "the next ten above pack 2's 3495 and 10";
  EXPECT_EQ(medians[6], 6510);
  for (int id = 0; id < kLevelCount; ++id) {
    SCOPED_TRACE(id);
    EXPECT_GE(table[id].target, before[id].target) << "nothing is lowered";
    if (id / kPackSize != 3 && id / kPackSize != 6) {
      EXPECT_EQ(table[id], before[id]) << "rising packs stay";
    }
  }
  EXPECT_EQ(table[399].target, 3510) << "the nearest below are lifted";
  EXPECT_EQ(table[349].target, 3510);
  EXPECT_EQ(table[348].target, 2480) << "and no more than it takes";
  EXPECT_EQ(table[300].target, 2000);
  EXPECT_EQ(LiftTargetMedians(table), 0) << "lifting twice changes nothing";

  // Rebalance lifts too, with or without results.
  BalanceTable falling = table;
  // Puts the last pack far below the one before, so that again 51 of its targets have to rise.
  for (int index = 0; index < kPackSize; ++index) falling[900 + index].target = 30;
  RebalanceStats stats;
  BalanceTable next = Rebalance(Catalogue(), falling, std::vector<PlayResult>(kLevelCount), stats, {.settle = true});
  EXPECT_EQ(stats.targetsLifted, 51);
  EXPECT_GT(PackTargetMedians(next)[9], PackTargetMedians(next)[8]);
}

TEST(Balance, TableFileRoundTripsAndBadLinesAreNamed) {
  // The process id in the name keeps test runs that go on at the same time out of each other's
  // folder.
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("levelgen_balance_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const BalanceTable table = {{12, 100, 1800}, {40, 60, 2500}, {0, 100, 0}};
  std::string error;
  ASSERT_TRUE(WriteBalance((dir / "b.txt").string(), table, error)) << error;
  BalanceTable back;
  ASSERT_TRUE(ReadBalance((dir / "b.txt").string(), back, error)) << error;
  EXPECT_EQ(back, table);
  // A missing file is not an error. The table still holds the three entries read above, so finding
  // it empty shows that ReadBalance clears it first.
  EXPECT_TRUE(ReadBalance((dir / "absent.txt").string(), back, error));
  EXPECT_TRUE(back.empty()) << "no table: the model's choices";
  // The fields are id, balls, opening and target. In turn: a field missing, one too many, a first
  // line that does not start at id 0, an opening of 0, and a ball count that is no number.
  for (const char* bad : {"0,12,100\n", "0,12,100,1800,7\n", "1,12,100,1800\n", "0,12,0,1800\n", "0,x,100,1\n"}) {
    SCOPED_TRACE(bad);
    std::ofstream(dir / "bad.txt") << bad;
    // Without this, the message of the previous bad line would satisfy the check for "bad.txt:1"
    // even if this one left no message.
    error.clear();
    EXPECT_FALSE(ReadBalance((dir / "bad.txt").string(), back, error));
    EXPECT_NE(error.find("bad.txt:1"), std::string::npos) << error;
  }
  std::filesystem::remove_all(dir);
}

TEST(Balance, ReportWritesTablesAndPlots) {
  // The folder is not created here, so WriteReport has to do it.
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("levelgen_report_" + std::to_string(::getpid()));
  std::vector<PlayResult> results(kLevelCount);
  for (int id : {0, 1, 998}) {
    PlayResult& r = results[id];
    r.level = id;
    r.fingerprint = FingerprintOf(Catalogue()[id]);
    r.skilledWon = id != 998;
    r.skilledScore = 1000 + id;
    r.casualGames = 4;
    r.casualWinRate = 0.75;
  }
  results[1].fingerprint ^= 1;  // stale: shown as not played
  std::string error;
  ASSERT_TRUE(WriteReport(dir.string(), Catalogue(), CommittedBalance(), results, error)) << error;
  auto csv = Lines(ReadFile(dir / "results.csv"));
  // One header line and one line per level, played or not, so level id n stands at csv[n + 1]:
  // csv[999] is the lost level 998.
  ASSERT_EQ(csv.size(), 1001u);
  auto header = Split(csv[0], ',');
  const size_t won = static_cast<size_t>(std::find(header.begin(), header.end(), "skilled_won") - header.begin());
  ASSERT_LT(won, header.size());
  EXPECT_EQ(Split(csv[1], ',')[won], "1") << csv[1];
  EXPECT_EQ(Split(csv[2], ',')[won], "") << "stale results are not reported: " << csv[2];
  EXPECT_EQ(Split(csv[999], ',')[won], "0") << csv[999];
  std::string md = ReadFile(dir / "README.md");
  EXPECT_NE(md.find("## Pack 9"), std::string::npos);
  EXPECT_NE(md.find("| 999 |"), std::string::npos);
  EXPECT_NE(md.find("**no**"), std::string::npos) << "a skilled loss stands out";
  for (const char* png : {"casual_win_rate.png", "balls.png", "targets.png"}) {
    SCOPED_TRACE(png);
    // Loading the file proves that it is a readable image and not just present. The surface
    // belongs to the caller and is freed below.
    SDL_Surface* image = IMG_Load((dir / png).string().c_str());
    ASSERT_TRUE(image) << IMG_GetError();
    EXPECT_EQ(image->w, 1200);
    EXPECT_EQ(image->h, 400);
    SDL_FreeSurface(image);
  }
  std::filesystem::remove_all(dir);
}

// The softened opening: rows 0 to 3 of a long level lose strength, fading out upwards; nothing else moves.
TEST(Balance, OpeningStrengthSoftensOnlyTheFirstRowsOfLongLevels) {
  const int id = 555;
  Balance soft{Catalogue()[id].ballCount, 40, Catalogue()[id].targetScore};
  // The plain level uses the default seed and no balance; the softened one has the same seed, so
  // differences in its bricks come from the balance alone.
  Level plain = GenerateLevel(id), softened = GenerateLevel(id, kDefaultSeed, &soft);
  ASSERT_GE(plain.Rows(), kStartFloors);
  EXPECT_EQ(plain.type, softened.type);
  for (int r = 0; r < plain.Rows(); ++r)
    for (int c = 0; c < kColumns; ++c) {
      int a = plain.value[r][c], b = softened.value[r][c];
      if (r >= kOpeningRows || a == 0) {
        EXPECT_EQ(a, b) << r << "," << c;
      } else {
        // With four opening rows the kept percentages are 40, 55, 70 and 85 from row 0 up, and row
        // 4 would be back at 100.
        int keep = 40 + 60 * r / kOpeningRows;
        // Adding 50 before dividing rounds to the nearest value: a brick of 50 in row 1 keeps 55%,
        // so (2750 + 50) / 100 gives 28. A brick of 1 at 40% would round to 0 and no longer be a
        // brick, so 1 is the least.
        EXPECT_EQ(b, std::max(1, (a * keep + 50) / 100)) << r << "," << c;
      }
    }
}

// Builds a small level for the play model. Each cell is row, column, code and value, with row 0 at
// the bottom; cells not listed stay empty. The remaining fields of the level keep their defaults,
// so the ball count is passed to Simulate instead.
Level Fixture(int rows, std::initializer_list<std::tuple<int, int, int, int>> cells) {
  Level l;
  l.type.assign(rows, Row{});
  l.value.assign(rows, Row{});
  l.colour.assign(rows, ColourRow{});
  for (auto [r, c, code, value] : cells) {
    l.type[r][c] = code;
    l.value[r][c] = value;
  }
  return l;
}

TEST(PlayModel, ScoresTheKthBrickOfATurnTenTimesK) {
  // Three bricks of 1 go in one turn: 10 + 20 + 30.
  SimResult run = Simulate(Fixture(5, {{0, 0, 1, 1}, {0, 4, 1, 1}, {2, 8, 1, 1}}), 3);
  EXPECT_TRUE(run.won);
  EXPECT_EQ(run.turns, 1);
  EXPECT_EQ(run.score, 60);
  // A special brick of 1 in the bottom row takes its neighbourhood with it on the first hit.
  struct Case {
    const char* what;
    Level level;
    long long score;
  } cases[] = {
      {"bomb: itself and the five bricks around it",
       Fixture(5, {{0, 3, 1, 50}, {0, 4, 15, 1}, {0, 5, 1, 50}, {1, 3, 1, 50}, {1, 4, 1, 50}, {1, 5, 1, 50}}), 210},
      {"row breaker: the whole row",
       Fixture(5, {{0, 0, 1, 50}, {0, 1, 1, 50}, {0, 2, 1, 50}, {0, 3, 1, 50}, {0, 4, 16, 1}, {0, 5, 1, 50},
                   {0, 6, 1, 50}, {0, 7, 1, 50}, {0, 8, 1, 50}}),
       450},
      {"column breaker: the whole column",
       Fixture(5, {{0, 4, 17, 1}, {1, 4, 1, 50}, {2, 4, 1, 50}, {4, 4, 1, 50}}), 100},
  };
  // Breaking n bricks in one turn scores 10 + 20 + ... + 10n: 210 for six, 450 for nine and 100
  // for four. The column case has a gap in row 3, which must not stop the effect.
  for (const Case& c : cases) {
    run = Simulate(c.level, 1);
    EXPECT_TRUE(run.won) << c.what;
    EXPECT_EQ(run.turns, 1) << c.what;
    EXPECT_EQ(run.score, c.score) << c.what;
  }
}

TEST(PlayModel, LosesWhenABrickReachesTheDeadLine) {
  // An unbreakable bottom brick: floors come in as on the board (up to 11 at once, then one per
  // turn) and the brick of row 0 is lost when the newest floor is 12 above it.
  struct Case {
    int rows, turns;
  } cases[] = {{5, 8}, {8, 5}, {11, 2}, {40, 2}};
  // At most rows 0 to 10 are in at the start, and the loss comes when floor 12 arrives. Five rows
  // start with floor 4 as the newest, giving 12 - 4 = 8 turns; 11 and 40 rows both start with
  // floor 10, giving 2. Floors keep coming after the last row of the level.
  for (const Case& c : cases) {
    SimResult run = Simulate(Fixture(c.rows, {{0, 4, 1, 100000}}), 1);
    EXPECT_FALSE(run.won) << c.rows;
    EXPECT_EQ(run.turns, c.turns) << c.rows;
  }
  // Extra-ball items add to the balls of the following turns.
  Level items = Fixture(12, {{0, 0, 2, 0}, {0, 1, 2, 0}, {11, 4, 1, 1}});
  EXPECT_EQ(Simulate(items, 1).maxBalls, 3);
}

TEST(LevelWriter, WritesTheFourFilesAndReportsFailure) {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("levelgen_test_" + std::to_string(::getpid()));
  // Clears what an earlier run with the same process id may have left behind, so the files checked
  // below are new ones.
  std::filesystem::remove_all(dir);
  std::vector<Level> some = {Catalogue()[0], Catalogue()[1]};
  Resources res = Render(some);
  std::string error;
  ASSERT_TRUE(WriteResources(dir.string(), res, error)) << error;
  EXPECT_EQ(ReadFile(dir / kConfigFile), res.config);
  EXPECT_EQ(ReadFile(dir / kColourFile), res.colour);
  EXPECT_EQ(Lines(ReadFile(dir / kTypeFile)).size(), 2u);

  // A file where the folder should be: a clear error, nothing half-written.
  std::filesystem::path blocked = dir / "blocked";
  // A regular file stands where a folder is needed, so "blocked/Level" cannot be created.
  std::ofstream(blocked) << "x";
  error.clear();
  EXPECT_FALSE(WriteResources((blocked / "Level").string(), res, error));
  EXPECT_FALSE(error.empty());
  std::filesystem::remove_all(dir);
}

} // namespace
