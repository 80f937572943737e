// The level bot. See LevelBot.h for its use.
//
// How a game is played
//   The bot fills the game controller's current level from the level's text lines, shows the real
//   level play screen (its template, board, shooter, bricks, items and Box2D world) and runs headless
//   frames of exactly 1/60 s. Whenever the shooter would take a press, the player picks an angle and
//   the shooter fires, as on a release of the aim. A game ends when the board reports the level won
//   or the play screen the level lost (the moment the continue offer would be asked for).
//
// The casual player
//   Aims the way people do at first: at something it can see, with a shaky hand. Each shot picks a
//   target (an extra-ball item a third of the time when one is on the board, else one of the lowest
//   bricks, favouring the lowest row), aims straight at it and adds a normal error of 5 degrees; one
//   shot in eight is a random bank shot anywhere in the fan.
//
// The skilled player
//   Looks one turn ahead. For each turn it forks the game once per candidate angle (evenly spread over
//   the aim fan, plus the angles straight at the three lowest bricks), plays the whole turn in the
//   copy (up to a horizon of game time: long shots of many balls are judged by their first seconds),
//   and keeps the angle whose board at the end of the turn (or at the horizon, with the next floor
//   counted as come in) scores best:
//     won                     1e9 + level score
//     lost, or a brick on the dead line   -1e9 + shots played
//     otherwise               -(sum over live bricks of value x danger) + ballWorth x balls
//                             + level score / 100
//   where danger = 1 + 4 x max(0, 3 - d), d the turns before the brick reaches the dead line, and
//   ballWorth is twice the mean brick value of the level (an extra ball hits about that much in the
//   turns it has left). Ties keep the first angle tried. The copy and the real game run the same code
//   from the same state, so the turn it then plays is the one it looked at.
#include "LevelBot.h"

#include "../levelgen/Fingerprint.h"

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "data/DataLevel.h"
#include "data/DataStatistics.h"
#include "engine/DataDir.h"
#include "engine/Engine.h"
#include "engine/Physics.h"
#include "engine/Log.h"
#include "engine/Math.h"
#include "engine/Platform.h"
#include "engine/PrefStore.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/Template.h"
#include "play/level/UIBoardLevel.h"
#include "play/level/UIGameLevel.h"
#include "play/level/UIShooterLevel.h"
#include "play/pieces/NewAddBall.h"
#include "play/pieces/NewBrick.h"
#include "play/pieces/NewItem.h"
#include "shell/UIControl.h"

namespace levelbot {

namespace {

// ---------------------------------------------------------------------------------------------
// Random numbers: splitmix64, so a seed means the same shots everywhere.

struct Rng {
  uint64_t state;
  explicit Rng(uint64_t seed) : state(seed) {}
  uint64_t Next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  double Unit() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }
  int Below(int n) { return n <= 1 ? 0 : static_cast<int>(Next() % static_cast<uint64_t>(n)); }
  // Box-Muller from two uniforms; deterministic, no std:: distributions.
  double Normal() {
    double u = std::max(Unit(), 1e-12), v = Unit();
    return std::sqrt(-2.0 * std::log(u)) * std::cos(6.283185307179586 * v);
  }
};

uint64_t Hash(uint64_t h, uint64_t v) {
  Rng r(h ^ (v * 0xD1B54A32D192ED03ULL + 0x8CB92BA72F3D8DD7ULL));
  return r.Next();
}

// The aim fan the shooter accepts, kept a little inside its clamp.
constexpr float kAimLow = 8, kAimHigh = 172;
constexpr double kFrame = engine::Engine::kHeadlessFrame;
// A game that has not ended after this much simulated time is a stuck game (never seen so far).
constexpr double kGameLimitSeconds = 3600;

float ClampAim(double a) { return static_cast<float>(std::clamp(a, double(kAimLow), double(kAimHigh))); }

std::vector<std::string> Lines(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error(file.string() + ": cannot be read");
  std::vector<std::string> out;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) out.push_back(line);
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// Talking to a forked child: it writes one fixed-size record and exits.

template <class T>
bool ReadAll(int fd, T& out) {
  char* p = reinterpret_cast<char*>(&out);
  size_t left = sizeof(T);
  while (left > 0) {
    ssize_t n = read(fd, p, left);
    if (n <= 0) return false;
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

template <class T>
void WriteAll(int fd, const T& value) {
  const char* p = reinterpret_cast<const char*>(&value);
  size_t left = sizeof(T);
  while (left > 0) {
    ssize_t n = write(fd, p, left);
    if (n <= 0) return;
    p += n;
    left -= static_cast<size_t>(n);
  }
}

// Runs fn in a forked child and returns what it wrote; throws when the child dies without an answer.
template <class T, class Fn>
T InChild(Fn fn) {
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    close(fds[0]);
    // No destructors, no atexit, and no exception may unwind into the parent's code: the parent owns
    // every resource.
    try {
      T result = fn();
      WriteAll(fds[1], result);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "levelbot: %s\n", e.what());
      _exit(1);
    }
    close(fds[1]);
    _exit(0);
  }
  close(fds[1]);
  T result{};
  bool ok = ReadAll(fds[0], result);
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!ok) throw std::runtime_error("a game process ended without an answer");
  return result;
}

double WallNow() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Levels

uint64_t LevelSpec::Fingerprint() const {
  return levelgen::LevelFingerprint(id, balls, colourful, maxValue, type, value);
}

Catalogue LoadCatalogue(const std::string& dir) {
  namespace fs = std::filesystem;
  fs::path d(dir);
  auto config = Lines(d / "LevelConfig.txt");
  auto type = Lines(d / "LevelBrickType.txt");
  auto value = Lines(d / "LevelBrickValue.txt");
  auto colour = Lines(d / "LevelBrickColor.txt");
  if (type.size() != config.size() || value.size() != config.size() || colour.size() != config.size())
    throw std::runtime_error(dir + ": the four level files hold different numbers of levels");
  Catalogue out;
  for (size_t i = 0; i < config.size(); ++i) {
    std::vector<int> f;
    std::stringstream s(config[i]);
    std::string field;
    while (std::getline(s, field, ',')) {
      try {
        f.push_back(std::stoi(field));
      } catch (const std::exception&) {
        throw std::runtime_error("LevelConfig.txt:" + std::to_string(i + 1) + ": field '" + field + "' is not a number");
      }
    }
    if (f.size() < 5) throw std::runtime_error("LevelConfig.txt:" + std::to_string(i + 1) + ": fewer than five fields");
    LevelSpec l;
    l.id = static_cast<int>(i);
    l.balls = f[1];
    l.target = f[2];
    l.colourful = f[3];
    l.maxValue = f[4];
    l.type = type[i];
    l.value = value[i];
    l.colour = colour[i];
    out.push_back(std::move(l));
  }
  return out;
}

uint64_t BotOptions::Key() const {
  uint64_t h = Hash(0x1EE7B07ULL, seed);
  h = Hash(h, static_cast<uint64_t>(casualGames));
  h = Hash(h, static_cast<uint64_t>(skilledWidth));
  h = Hash(h, static_cast<uint64_t>(std::llround(recallSeconds * 1000)));
  h = Hash(h, static_cast<uint64_t>(std::llround(lookaheadSeconds * 1000)));
  // Results from before the ball solver are Box2D's and keep their key.
  if (physics != "box2d") h = Hash(h, 0xBA115ULL);
  return h >> 11;
}

void BotOptions::ApplyPhysics() const {
  engine::PhysicsEngine e = engine::PhysicsEngine::Balls;
  if (!engine::ParsePhysicsEngine(physics, e)) throw std::runtime_error("--physics must be balls or box2d");
  engine::PhysicsWorld::SetDefaultEngine(e);
}

uint64_t GameSeed(uint64_t runSeed, int level, int game) {
  return Hash(Hash(runSeed, static_cast<uint64_t>(level) + 1), static_cast<uint64_t>(game + 2));
}

// ---------------------------------------------------------------------------------------------
// Reports

double LevelReport::CasualWinRate() const {
  if (casual.empty()) return 0;
  int won = 0;
  for (const auto& g : casual) won += g.won;
  return double(won) / double(casual.size());
}

double LevelReport::EarlyLossRate() const {
  if (casual.empty()) return 0;
  int early = 0;
  for (const auto& g : casual) early += !g.won && g.lostAtTurn <= 2;
  return double(early) / double(casual.size());
}

int LevelReport::CasualScorePercentile(int p) const {
  if (casual.empty()) return 0;
  std::vector<int> s;
  for (const auto& g : casual) s.push_back(g.score);
  std::sort(s.begin(), s.end());
  int rank = static_cast<int>(std::ceil(p / 100.0 * s.size()));
  return s[std::clamp(rank - 1, 0, static_cast<int>(s.size()) - 1)];
}

double LevelReport::MedianCasualTurns() const {
  if (casual.empty()) return 0;
  std::vector<int> t;
  for (const auto& g : casual) t.push_back(g.turns);
  std::sort(t.begin(), t.end());
  size_t n = t.size();
  return n % 2 ? t[n / 2] : (t[n / 2 - 1] + t[n / 2]) / 2.0;
}

double LevelReport::SimSeconds() const {
  double s = skilled.simSeconds + skilled.lookaheadSimSeconds;
  for (const auto& g : casual) s += g.simSeconds;
  return s;
}

double LevelReport::WallSeconds() const {
  double s = skilled.wallSeconds;
  for (const auto& g : casual) s += g.wallSeconds;
  return s;
}

namespace {
nlohmann::ordered_json GameJson(const GameResult& g) {
  return {{"won", g.won},         {"score", g.score},         {"turns", g.turns},
          {"balls_left", g.ballsLeft}, {"lost_at", g.lostAtTurn}, {"sim_s", std::round(g.simSeconds * 100) / 100},
          {"lookahead_sim_s", std::round(g.lookaheadSimSeconds * 100) / 100},
          {"wall_s", std::round(g.wallSeconds * 1000) / 1000}};
}
GameResult GameFromJson(const nlohmann::json& j) {
  GameResult g;
  g.won = j.at("won").get<bool>();
  g.score = j.at("score").get<int>();
  g.turns = j.at("turns").get<int>();
  g.ballsLeft = j.at("balls_left").get<int>();
  g.lostAtTurn = j.at("lost_at").get<int>();
  g.simSeconds = j.at("sim_s").get<double>();
  g.lookaheadSimSeconds = j.at("lookahead_sim_s").get<double>();
  g.wallSeconds = j.at("wall_s").get<double>();
  return g;
}
} // namespace

std::string LevelReport::ToJsonLine() const {
  nlohmann::ordered_json j;
  j["level"] = level;
  j["fingerprint"] = fingerprint;
  j["options"] = options;
  j["balls"] = balls;
  j["target"] = target;
  j["rows"] = rows;
  j["skilled_won"] = skilled.won;
  j["skilled_score"] = skilled.score;
  j["skilled_turns"] = skilled.turns;
  j["skilled_balls_left"] = skilled.ballsLeft;
  j["casual_games"] = casual.size();
  j["casual_win_rate"] = std::round(CasualWinRate() * 1000) / 1000;
  j["casual_early_loss_rate"] = std::round(EarlyLossRate() * 1000) / 1000;
  j["casual_score_p10"] = CasualScorePercentile(10);
  j["casual_score_p50"] = CasualScorePercentile(50);
  j["casual_score_p90"] = CasualScorePercentile(90);
  j["casual_median_turns"] = MedianCasualTurns();
  j["sim_s"] = std::round(SimSeconds() * 10) / 10;
  j["wall_s"] = std::round(WallSeconds() * 1000) / 1000;
  j["skilled"] = GameJson(skilled);
  nlohmann::ordered_json games = nlohmann::ordered_json::array();
  for (const auto& g : casual) games.push_back(GameJson(g));
  j["casual"] = games;
  return j.dump();
}

bool LevelReport::FromJsonLine(const std::string& line, LevelReport& out) {
  try {
    auto j = nlohmann::json::parse(line);
    LevelReport r;
    r.level = j.at("level").get<int>();
    r.fingerprint = j.at("fingerprint").get<uint64_t>();
    r.options = j.at("options").get<uint64_t>();
    r.balls = j.at("balls").get<int>();
    r.target = j.at("target").get<int>();
    r.rows = j.at("rows").get<int>();
    r.skilled = GameFromJson(j.at("skilled"));
    for (const auto& g : j.at("casual")) r.casual.push_back(GameFromJson(g));
    out = std::move(r);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// ---------------------------------------------------------------------------------------------
// The play screen

struct Bot::Impl {
  std::filesystem::path dataDir;
  std::unique_ptr<engine::Engine> eng;
  UIControl* control = nullptr;
  UIGameLevel* screen = nullptr;
  UIBoardLevel* board = nullptr;
  UIShooterLevel* shooter = nullptr;

  void Frame() { eng->RunFrame(kFrame); }

  bool Won() const { return board->mFinishedGame; }
  bool Lost() const { return screen->mGameOver; }
  bool Over() const { return Won() || Lost(); }
  bool CanShoot() const { return !shooter->AimBlocked(); }

  // Runs until a shot can be fired or the game is over. A turn that flies too long is recalled.
  // horizon: stop after this much game time even if the turn goes on (look-ahead copies).
  void RunToNextShot(double recallSeconds, double horizon = 1e30) {
    const double start = eng->Time();
    bool recalled = false;
    while (!Over() && !CanShoot() && eng->Time() - start < horizon) {
      Frame();
      if (!recalled && eng->Time() - start > recallSeconds && shooter->BallsOut() > 0) {
        screen->FallDownBalls();
        recalled = true;
      }
      if (eng->Time() > kGameLimitSeconds)
        throw std::runtime_error("a game did not end (t=" + std::to_string(eng->Time()) + ", balls out " +
                                 std::to_string(shooter->BallsOut()) + ", recycle " +
                                 std::to_string(shooter->mRecycleBalls.size()) + ", pause " +
                                 std::to_string(shooter->mPause) + "/" + std::to_string(screen->GetPauseState()) +
                                 ", moving " + std::to_string(screen->GetBoardMoving()) + ")");
    }
  }

  void Start(const LevelSpec& level, uint64_t seed) {
    engine::Random::InitState(seed);
    control->SetCurrentGameLevel(DataLevel(level.id, level.colourful, level.maxValue, level.balls, level.target,
                                           level.type, level.value, level.colour));
    screen->Show(true);
    // The screen starts its level over the next frames; the first floors then slide in.
    for (int i = 0; i < 2; ++i) Frame();
    while (screen->GetBoardMoving()) Frame();
    if (board->LiveBricks().empty() || screen->mCurrentBallsNum <= 0)
      throw std::runtime_error("level " + std::to_string(level.id) + " did not start");
  }

  struct Target {
    engine::Vec2 at;
    int row;
  };
  std::vector<Target> LowBricks(size_t n) const {
    std::vector<Target> out;
    for (auto& b : board->LiveBricks()) out.push_back({b->node()->WorldPosition(), b->mRow});
    std::stable_sort(out.begin(), out.end(), [](const Target& a, const Target& b) { return a.row < b.row; });
    if (out.size() > n) out.resize(n);
    return out;
  }
  std::vector<engine::Vec2> ExtraBalls() const {
    std::vector<engine::Vec2> out;
    const int newest = board->mCurrentFloorIndex;
    for (auto* item : board->mBrickParent->GetComponentsInChildren<NewAddBall>())
      if (!item->Removed() && item->mRow <= newest && item->mRow > newest - UIBoardLevel::MAXBRICKROWS)
        out.push_back(item->node()->WorldPosition());
    return out;
  }
  float AngleTo(engine::Vec2 p) const {
    engine::Vec2 g = shooter->mGun->WorldPosition();
    return static_cast<float>(std::atan2(p.y - g.y, p.x - g.x) * 180.0 / 3.141592653589793);
  }

  float CasualAngle(Rng& rng) const {
    if (rng.Below(8) == 0) return ClampAim(kAimLow + rng.Unit() * (kAimHigh - kAimLow));
    auto items = ExtraBalls();
    engine::Vec2 target;
    if (!items.empty() && rng.Below(3) == 0) {
      target = items[rng.Below(static_cast<int>(items.size()))];
    } else {
      auto low = LowBricks(9);
      if (low.empty()) return 90;
      // Lowest row twice as likely as the next, and so on.
      std::vector<double> w;
      double sum = 0;
      for (auto& t : low) sum += w.emplace_back(std::ldexp(1.0, -(t.row - low.front().row)));
      double pick = rng.Unit() * sum;
      size_t i = 0;
      while (i + 1 < low.size() && pick >= w[i]) pick -= w[i++];
      target = low[i].at;
    }
    return ClampAim(AngleTo(target) + 5.0 * rng.Normal());
  }

  std::vector<float> SkilledCandidates(int width) const {
    std::vector<float> out;
    for (int i = 0; i < width; ++i)
      out.push_back(width == 1 ? 90.0f : kAimLow + (kAimHigh - kAimLow) * float(i) / float(width - 1));
    for (auto& t : LowBricks(3)) out.push_back(ClampAim(AngleTo(t.at)));
    return out;
  }

  // Twice the mean starting value of the level's bricks.
  static double BallWorth(const LevelSpec& level) {
    std::string v = level.value;
    std::replace(v.begin(), v.end(), ',', ';');
    std::stringstream cells(v);
    std::string cell;
    long sum = 0, n = 0;
    while (std::getline(cells, cell, ';')) {
      int x = cell.empty() ? 0 : std::atoi(cell.c_str());
      if (x > 0) sum += x, ++n;
    }
    return n ? 2.0 * double(sum) / double(n) : 1.0;
  }

  // turnDone: the turn ended (its floor came in); otherwise the copy was stopped at its horizon and
  // the board is read as if the floor had come in.
  double Evaluate(int shots, double ballWorth, bool turnDone) const {
    if (Won()) return 1e9 + board->mCurrentScore;
    if (Lost()) return -1e9 + shots;
    double e = ballWorth * screen->mCurrentBallsNum + board->mCurrentScore / 100.0;
    const int newest = board->mCurrentFloorIndex + (turnDone ? 0 : 1);
    for (auto& b : board->LiveBricks()) {
      // Turns left before this brick's floor is 13 floors below the newest one; 0 loses.
      int d = 12 - newest + b->mRow;
      if (d <= 0) return -1e9 + shots;
      e -= b->mRank * (1.0 + 4.0 * std::max(0, 3 - d));
    }
    return e;
  }

  GameResult Play(const LevelSpec& level, Player player, uint64_t seed, const BotOptions& options) {
    const double wallStart = WallNow(), simStart = eng->Time();
    Start(level, seed);
    Rng rng(seed);
    const double ballWorth = BallWorth(level);
    GameResult g;
    RunToNextShot(options.recallSeconds);
    while (!Over()) {
      float angle = 90;
      if (player == Player::Casual) {
        angle = CasualAngle(rng);
      } else {
        double best = -1e300;
        for (float a : SkilledCandidates(options.skilledWidth)) {
          struct Look {
            double eval, sim;
          };
          Look look = InChild<Look>([&] {
            const double t0 = eng->Time();
            shooter->Shoot(a);
            RunToNextShot(options.recallSeconds, options.lookaheadSeconds);
            return Look{Evaluate(g.turns + 1, ballWorth, Over() || CanShoot()), eng->Time() - t0};
          });
          g.lookaheadSimSeconds += look.sim;
          if (look.eval > best) best = look.eval, angle = a;
        }
      }
      shooter->Shoot(angle);
      ++g.turns;
      RunToNextShot(options.recallSeconds);
      if (std::getenv("LEVELBOT_TRACE"))
        std::fprintf(stderr, "level %d turn %d angle %.1f t=%.1f floor %d score %d balls %d bricks %zu\n", level.id,
                     g.turns, angle, eng->Time(), board->mCurrentFloorIndex, board->mCurrentScore,
                     screen->mCurrentBallsNum, board->LiveBricks().size());
    }
    g.won = Won();
    g.score = board->mCurrentScore;
    g.ballsLeft = screen->mCurrentBallsNum;
    g.lostAtTurn = g.won ? 0 : g.turns;
    g.simSeconds = eng->Time() - simStart;
    g.wallSeconds = WallNow() - wallStart;
    return g;
  }
};

Bot::Bot(const std::string& resourceRoot) : impl_(new Impl) {
  namespace fs = std::filesystem;
  engine::SetLogLevel(engine::LogLevel::Error);
  std::string pattern = (fs::temp_directory_path() / "pelloria-levelbot-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a data directory");
  impl_->dataDir = pattern;
  engine::PrefStore::Reset();
  engine::SetDataDir(pattern);
  // Every game is a forked copy: the store lives in memory so no two processes share a file.
  engine::PrefStore::Instance().Open(":memory:");
  engine::Platform::Reset();
  if (!resourceRoot.empty() && !engine::Res().SetRoot(resourceRoot))
    throw std::runtime_error(resourceRoot + ": not a resource folder");
  impl_->eng = std::make_unique<engine::Engine>();
  engine::Node* root = impl_->eng->SceneRoot();
  impl_->control = root->CreateChild("UIControl")->AddComponent<UIControl>();
  impl_->control->SetEnabled(false);  // no start-up sequence: the bot selects levels itself
  engine::Node* canvas = root->CreateChild("Canvas");
  canvas->SetAnchors({0, 0}, {1, 1});
  std::string error;
  engine::Node* n = engine::Instantiate("Prefabs/UIGameLevel", canvas, &error);
  if (!n) throw std::runtime_error("the level play screen does not load: " + error);
  impl_->screen = n->GetComponent<UIGameLevel>();
  n->SetActive(false);
  impl_->control->canvas = canvas;
  impl_->control->uiGameLevel = impl_->screen;
  gUIControl = impl_->control;
  impl_->board = impl_->screen ? impl_->screen->mBoard.get() : nullptr;
  impl_->shooter = impl_->screen ? impl_->screen->mShooter.get() : nullptr;
  if (!impl_->board || !impl_->shooter) throw std::runtime_error("the level play screen has no board or shooter");
  // A player who has been here before: the first-play guide would pause the screen.
  if (auto* statistics = DataStatistics::Instance()) statistics->StartBattle();
  impl_->eng->RunFrame(kFrame);
}

Bot::~Bot() {
  gUIControl = nullptr;
  impl_->eng.reset();
  engine::PrefStore::Reset();
  std::error_code ec;
  std::filesystem::remove_all(impl_->dataDir, ec);
  engine::Platform::Reset();
  delete impl_;
}

GameResult Bot::PlayGame(const LevelSpec& level, Player player, uint64_t seed, const BotOptions& options) {
  return InChild<GameResult>([&] { return impl_->Play(level, player, seed, options); });
}

LevelReport Bot::PlayLevel(const LevelSpec& level, const BotOptions& options) {
  LevelReport r;
  r.level = level.id;
  r.fingerprint = level.Fingerprint();
  r.options = options.Key();
  r.balls = level.balls;
  r.target = level.target;
  r.rows = static_cast<int>(std::count(level.type.begin(), level.type.end(), ',')) + 1;
  r.skilled = PlayGame(level, Player::Skilled, GameSeed(options.seed, level.id, -1), options);
  for (int i = 0; i < options.casualGames; ++i)
    r.casual.push_back(PlayGame(level, Player::Casual, GameSeed(options.seed, level.id, i), options));
  return r;
}

} // namespace levelbot
