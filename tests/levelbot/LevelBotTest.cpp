// The level bot: real games on the real play screen, repeatable from a seed.
#include "../../tools/levelbot/LevelBot.cpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using namespace levelbot;

std::string ResourceRoot() { return engine::Resources::DefaultRoot().string(); }

// A level in the catalogue's text form; rows are given lowest first, every cell a plain brick
// of the given value (0: empty).
LevelSpec Made(int id, const std::vector<std::vector<int>>& rows, int balls) {
  LevelSpec l;
  l.id = id;
  l.balls = balls;
  l.target = 300;
  for (size_t r = 0; r < rows.size(); ++r) {
    for (size_t c = 0; c < rows[r].size(); ++c) {
      const char* sep = c == 0 ? (r == 0 ? "" : ",") : ";";
      int v = rows[r][c];
      l.type += sep + std::to_string(v > 0 ? 1 : 0);
      l.value += sep + std::to_string(v);
      l.colour += std::string(sep) + "FFFFFF";
      l.maxValue = std::max(l.maxValue, v);
    }
  }
  return l;
}

// Results without the wall times, which are the only thing allowed to differ between runs.
std::string Played(const LevelReport& r) {
  LevelReport copy = r;
  copy.skilled.wallSeconds = 0;
  for (auto& g : copy.casual) g.wallSeconds = 0;
  return copy.ToJsonLine();
}

TEST(LevelBot, SameSeedPlaysTheSameGames) {
  Catalogue levels = LoadCatalogue(ResourceRoot() + "/Level");
  ASSERT_EQ(levels.size(), 1000u);
  BotOptions options;
  options.seed = 7;
  options.casualGames = 3;
  options.skilledWidth = 2;
  const std::vector<int> ids = {0, 1, 2};

  std::vector<std::string> first, second, otherSeed;
  {
    Bot bot(ResourceRoot());
    for (int id : ids) first.push_back(Played(bot.PlayLevel(levels[id], options)));
  }
  {
    Bot bot(ResourceRoot());  // a fresh process state plays the same games
    for (int id : ids) second.push_back(Played(bot.PlayLevel(levels[id], options)));
    options.seed = 8;
    for (int id : ids) otherSeed.push_back(Played(bot.PlayLevel(levels[id], options)));
  }
  for (size_t i = 0; i < ids.size(); ++i) {
    SCOPED_TRACE("level " + std::to_string(ids[i]));
    EXPECT_EQ(first[i], second[i]);
    LevelReport r;
    ASSERT_TRUE(LevelReport::FromJsonLine(first[i], r));
    EXPECT_EQ(r.level, ids[i]);
    EXPECT_EQ(r.casual.size(), 3u);
    EXPECT_GT(r.skilled.turns, 0);
    EXPECT_GT(r.skilled.score, 0);
    EXPECT_GT(r.skilled.lookaheadSimSeconds, r.skilled.simSeconds) << "the skilled player looks ahead";
  }
  EXPECT_NE(first, otherSeed) << "the seed must change the casual player's aim";
}

// Wins and losses as the play screen reports them, for both players.
TEST(LevelBot, ReadsWinsAndLossesFromThePlayScreen) {
  const std::vector<int> row(9, 0), wall(9, 600);
  std::vector<int> one = row;
  one[4] = 1;
  struct Case {
    const char* what;
    LevelSpec level;
    bool won;
    int turns;  // for the skilled player; a casual hand may need more to hit a lone brick
    int score;
  };
  const Case cases[] = {
      // One brick of value 1: the first shot breaks it, the only brick broken scores 10.
      {"one soft brick", Made(3, {one}, 3), true, 1, 10},
      // Twelve rows of walls no ball gets through: the lowest comes in two turns from the dead line.
      {"walls of 600", Made(4, std::vector<std::vector<int>>(12, wall), 1), false, 2, 0},
  };
  Bot bot(ResourceRoot());
  BotOptions options;
  options.skilledWidth = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (Player player : {Player::Skilled, Player::Casual}) {
      SCOPED_TRACE(player == Player::Skilled ? "skilled" : "casual");
      GameResult g = bot.PlayGame(c.level, player, 5, options);
      EXPECT_EQ(g.won, c.won);
      if (player == Player::Skilled || !c.won) {
        EXPECT_EQ(g.turns, c.turns);
      }
      EXPECT_EQ(g.lostAtTurn, c.won ? 0 : g.turns);
      EXPECT_EQ(g.score, c.score);
      EXPECT_GT(g.simSeconds, 0);
    }
  }
  options.casualGames = 2;
  LevelReport lost = bot.PlayLevel(cases[1].level, options);
  EXPECT_FALSE(lost.skilled.won);
  EXPECT_EQ(lost.CasualWinRate(), 0.0);
  EXPECT_EQ(lost.EarlyLossRate(), 1.0);
  LevelReport won = bot.PlayLevel(cases[0].level, options);
  EXPECT_EQ(won.CasualWinRate(), 1.0);
  EXPECT_EQ(won.EarlyLossRate(), 0.0);
  EXPECT_EQ(won.CasualScorePercentile(50), 10);
}

TEST(LevelBot, ResultLinesReadBackAndBadOnesAreRefused) {
  LevelReport r;
  r.level = 12;
  r.fingerprint = LevelSpec{}.Fingerprint();
  r.options = BotOptions{}.Key();
  r.balls = 30;
  r.target = 900;
  r.rows = 14;
  r.skilled = {true, 1500, 9, 33, 0, 80.5, 400.25, 1.5};
  r.casual = {{true, 800, 12, 31, 0, 60, 0, 0.1}, {false, 200, 2, 30, 2, 20, 0, 0.05},
              {false, 400, 5, 30, 5, 30, 0, 0.07}};
  LevelReport back;
  ASSERT_TRUE(LevelReport::FromJsonLine(r.ToJsonLine(), back));
  EXPECT_EQ(back.ToJsonLine(), r.ToJsonLine());
  EXPECT_NEAR(back.CasualWinRate(), 1.0 / 3, 1e-9);
  EXPECT_NEAR(back.EarlyLossRate(), 1.0 / 3, 1e-9);
  EXPECT_EQ(back.CasualScorePercentile(10), 200);
  EXPECT_EQ(back.CasualScorePercentile(90), 800);
  EXPECT_EQ(back.MedianCasualTurns(), 5);
  for (const char* bad : {"", "not json", "{\"level\": 3}", "[1,2,3]"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(LevelReport::FromJsonLine(bad, back));
  }
  BotOptions other;
  other.casualGames = 3;
  EXPECT_NE(other.Key(), BotOptions{}.Key()) << "results of other options are not taken for these";
}

TEST(LevelBot, CatalogueProblemsNameTheFileAndLine) {
  namespace fs = std::filesystem;
  fs::path dir = fs::path(::testing::TempDir()) / "levelbot-catalogue";
  fs::create_directories(dir);
  std::ofstream(dir / "LevelConfig.txt") << "1,10,300,0,3\n2,ten,300,0,3\n";
  for (const char* f : {"LevelBrickType.txt", "LevelBrickValue.txt", "LevelBrickColor.txt"})
    std::ofstream(dir / f) << "1;1;1;1;1;1;1;1;1\n1;1;1;1;1;1;1;1;1\n";
  try {
    LoadCatalogue(dir.string());
    ADD_FAILURE() << "a bad field was read";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("LevelConfig.txt:2"), std::string::npos) << e.what();
  }
  std::ofstream(dir / "LevelConfig.txt") << "1,10,300,0,3\n";
  EXPECT_THROW(LoadCatalogue(dir.string()), std::runtime_error) << "files of different lengths";
  fs::remove_all(dir);
}

} // namespace
