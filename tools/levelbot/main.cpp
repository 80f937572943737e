// levelbot: plays catalogue levels and writes one JSON line of results per level.
//
//   levelbot [--levels DIR] [--resources DIR] [--out FILE] [--from ID] [--to ID] [--only ID,ID...]
//            [--jobs N] [--games N] [--width N] [--seed N] [--physics balls|box2d] [--redo]
//
// One level per worker process (--jobs at a time). Results are appended to FILE as each level ends,
// so a run that is stopped picks up where it was: levels already in the file with the same level
// content and the same options are not played again (--redo plays them anyway). At the end the file
// is rewritten in level order, one line per level.
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "LevelBot.h"

namespace {

// A negative to stands for the last catalogue level. When only holds ids, main ignores from and
// to.
struct Options {
  std::string levels = LEVELBOT_DEFAULT_LEVELS;
  std::string resources = LEVELBOT_DEFAULT_RESOURCES;
  std::string out = "levelbot.jsonl";
  int from = 0, to = -1;
  std::vector<int> only;
  int jobs = 6;
  bool redo = false;
  levelbot::BotOptions bot;
};

const char* kUsage =
    "usage: levelbot [--levels DIR] [--resources DIR] [--out FILE] [--from ID] [--to ID] [--only ID,ID...]\n"
    "                [--jobs N] [--games N] [--width N] [--seed N] [--physics balls|box2d] [--redo]\n";

// An option with its value missing matches no branch and ends as a usage error, just like an
// unknown one. Counts under their minimum are raised: --jobs 0 becomes 1, because with no worker
// to start the main loop would wait on nothing.
bool Parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    bool has = i + 1 < argc;
    try {
      if (a == "--levels" && has) o.levels = argv[++i];
      else if (a == "--resources" && has) o.resources = argv[++i];
      else if (a == "--out" && has) o.out = argv[++i];
      else if (a == "--from" && has) o.from = std::stoi(argv[++i]);
      else if (a == "--to" && has) o.to = std::stoi(argv[++i]);
      else if (a == "--only" && has) {
        // A repeated --only adds to the list. An empty item, as in 3,,5, makes stoi throw and is
        // reported as a bad number.
        std::stringstream s(argv[++i]);
        std::string id;
        while (std::getline(s, id, ',')) o.only.push_back(std::stoi(id));
      } else if (a == "--jobs" && has) o.jobs = std::max(1, std::stoi(argv[++i]));
      else if (a == "--games" && has) o.bot.casualGames = std::max(0, std::stoi(argv[++i]));
      else if (a == "--width" && has) o.bot.skilledWidth = std::max(1, std::stoi(argv[++i]));
      else if (a == "--seed" && has) o.bot.seed = std::stoull(argv[++i], nullptr, 0);
      else if (a == "--physics" && has) {
        o.bot.physics = argv[++i];
        if (o.bot.physics != "balls" && o.bot.physics != "box2d") {
          std::fprintf(stderr, "levelbot: --physics must be balls or box2d\n");
          return false;
        }
      } else if (a == "--redo") o.redo = true;
      else return false;
    } catch (const std::exception&) {
      std::fprintf(stderr, "levelbot: bad number for %s\n", a.c_str());
      return false;
    }
  }
  return true;
}

// Redraws one terminal line by starting with a carriage return. With 3 of 8 levels done in 60 s
// the bar shows 15 of 40 marks and the eta is 60 / 3 * 5 = 100 s; the parallel jobs are already in
// that pace. With nothing to play the bar is full.
void Progress(int done, int total, double elapsed) {
  const int width = 40;
  int fill = total ? done * width / total : width;
  double eta = done ? elapsed / done * (total - done) : 0;
  std::fprintf(stderr, "\r[%.*s%.*s] %d/%d levels  %4.0fs  eta %4.0fs ", fill,
               "########################################", width - fill,
               "........................................", done, total, elapsed, eta);
  std::fflush(stderr);
}

// The parent's side of one forked level: fd is the read end of its pipe, and text gathers what
// arrives until the pipe closes.
struct Worker {
  pid_t pid;
  int fd;
  int level;
  std::string text;
};

} // namespace

int main(int argc, char** argv) {
  Options o;
  if (!Parse(argc, argv, o)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  try {
    levelbot::Catalogue catalogue = levelbot::LoadCatalogue(o.levels);
    std::vector<int> todo;
    int last = o.to < 0 ? static_cast<int>(catalogue.size()) - 1 : std::min(o.to, int(catalogue.size()) - 1);
    if (!o.only.empty()) {
      // Ids outside the catalogue are dropped without a message, so catalogue[id] below stays in
      // range.
      for (int id : o.only)
        if (id >= 0 && id < int(catalogue.size())) todo.push_back(id);
    } else {
      for (int id = std::max(0, o.from); id <= last; ++id) todo.push_back(id);
    }

    // What the results file already holds: the last line of each level wins.
    std::map<int, std::string> kept;
    {
      // A missing file simply yields no lines. Lines that do not parse, such as one cut short by a
      // stop, are left out of kept and so disappear when the file is rewritten at the end.
      std::ifstream in(o.out);
      std::string line;
      while (std::getline(in, line)) {
        levelbot::LevelReport r;
        if (levelbot::LevelReport::FromJsonLine(line, r)) kept[r.level] = line;
      }
    }
    const uint64_t key = o.bot.Key();
    std::vector<int> play;
    for (int id : todo) {
      levelbot::LevelReport r;
      auto it = kept.find(id);
      // A stored result counts only if both the level's content and the options it was played with
      // are the same as now.
      bool fresh = it != kept.end() && levelbot::LevelReport::FromJsonLine(it->second, r) &&
                   r.fingerprint == catalogue[id].Fingerprint() && r.options == key;
      if (o.redo || !fresh) play.push_back(id);
    }

    // The physics default has to be set before the Bot is made. The Bot is made once, before the
    // forks, so the workers inherit a screen that is already set up.
    o.bot.ApplyPhysics();
    levelbot::Bot bot(o.resources);
    std::FILE* append = std::fopen(o.out.c_str(), "a");
    if (!append) {
      std::fprintf(stderr, "levelbot: cannot write %s\n", o.out.c_str());
      return 1;
    }
    const auto start = std::chrono::steady_clock::now();
    auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    std::vector<Worker> running;
    size_t next = 0;
    int done = 0, failed = 0;
    Progress(0, int(play.size()), 0);
    while (next < play.size() || !running.empty()) {
      while (next < play.size() && int(running.size()) < o.jobs) {
        int id = play[next++];
        int fds[2];
        if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
        // The child gets a copy of this stream's buffer; emptying it first leaves no pending bytes
        // that could be written twice.
        std::fflush(append);
        pid_t pid = fork();
        if (pid < 0) throw std::runtime_error("fork failed");
        if (pid == 0) {
          close(fds[0]);
          int rc = 0;
          // The exception is handled inside the child, which must not unwind into the parent's
          // loop and go on starting workers.
          try {
            std::string line = bot.PlayLevel(catalogue[id], o.bot).ToJsonLine() + "\n";
            const char* p = line.data();
            size_t left = line.size();
            // A pipe may take only part of the line at a time. If writing fails, the parent gets a
            // short line that does not parse and counts the level as failed.
            while (left > 0) {
              ssize_t n = write(fds[1], p, left);
              if (n <= 0) break;
              p += n, left -= size_t(n);
            }
          } catch (const std::exception& e) {
            std::fprintf(stderr, "\nlevelbot: level %d: %s\n", id, e.what());
            rc = 1;
          }
          close(fds[1]);
          // _exit leaves without running the exit handlers or flushing the streams inherited from
          // the parent.
          _exit(rc);
        }
        // The parent must drop its write end, or the read below would not see the end of the pipe.
        // Doing it before the next fork also keeps later workers from inheriting it.
        close(fds[1]);
        running.push_back({pid, fds[0], id, {}});
      }
      // Rebuilt each round in the order of running, so polls[i] belongs to running[i].
      std::vector<pollfd> polls;
      for (auto& w : running) polls.push_back({w.fd, POLLIN, 0});
      if (poll(polls.data(), polls.size(), -1) < 0) continue;
      for (size_t i = 0; i < running.size();) {
        Worker& w = running[i];
        bool closed = false;
        // A hangup also sets revents, and data still in the pipe is read before the end shows up
        // as 0. What one read leaves behind is picked up in the next round.
        if (polls[i].revents) {
          char buf[65536];
          ssize_t n = read(w.fd, buf, sizeof buf);
          if (n > 0) w.text.append(buf, size_t(n));
          else closed = true;
        }
        if (!closed) {
          ++i;
          continue;
        }
        close(w.fd);
        int status = 0;
        // Collects the finished child so that it does not stay a zombie. Success is judged by the
        // line it sent, not by this status.
        waitpid(w.pid, &status, 0);
        levelbot::LevelReport r;
        std::string line = w.text.substr(0, w.text.find('\n'));
        if (levelbot::LevelReport::FromJsonLine(line, r)) {
          std::fprintf(append, "%s\n", line.c_str());
          // Flushed per level, so stopping the run loses only the levels still being played.
          std::fflush(append);
          kept[w.level] = line;
        } else {
          // A line kept from an earlier run stays in kept and is written back.
          ++failed;
        }
        ++done;
        Progress(done, int(play.size()), elapsed());
        // Both vectors shrink together and i stays put, because the next worker has moved into
        // this place.
        polls.erase(polls.begin() + long(i));
        running.erase(running.begin() + long(i));
      }
    }
    std::fclose(append);
    std::fprintf(stderr, "\n");

    // One line per level, in level order.
    std::string tmp = o.out + ".tmp";
    {
      std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
      for (auto& [id, line] : kept) out << line << "\n";
      if (!out) throw std::runtime_error("cannot write " + tmp);
    }
    // The rename swaps the finished file in as one step; the map has already put the lines in
    // level order.
    if (std::rename(tmp.c_str(), o.out.c_str()) != 0) throw std::runtime_error("cannot replace " + o.out);
    std::printf("played %d levels in %.1f s (%d failed); %zu levels in %s\n", done, elapsed(), failed, kept.size(),
                o.out.c_str());
    return failed ? 1 : 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "levelbot: %s\n", e.what());
    return 1;
  }
}
