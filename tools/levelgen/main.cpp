// levelgen [--out DIR] [--seed N] [--balance FILE] [--rebalance RESULTS [--settle] [--tolerance X]
//          [--gain G] [--packs A-B] [--reference RUN[,RUN]]] [--report RESULTS] [--report-dir DIR] [--show ID]...
// Writes the level text resources (default: the source tree's resources/Level) from the design and
// the balance table (default: tools/levelgen/LevelBalance.txt) and prints a per-pack summary.
//   --rebalance RESULTS  first makes the next balance table from the level bot's results and saves it
//   --settle             with --rebalance: only mend levels the skilled player lost or most casual games
//                        lost in two shots, and the targets
//   --tolerance X        with --rebalance: casual win rates within X of the aim keep their balls
//   --gain G             with --rebalance: balls move by e^(G x (aimed - measured win rate))
//   --packs A-B          with --rebalance: only packs A to B change balls and openings
//   --reference RUN,...  with --rebalance: aim each pack's casual win rate at these level bot runs'
//                        (averaged) instead of the design's, the design's level-to-level shape kept
//   --report RESULTS     writes the balance report (default: docs/levels) for the catalogue written
//   --show ID            prints levels as text instead of writing anything
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "Balance.h"
#include "LevelDesign.h"

int main(int argc, char** argv) {
  std::string out = LEVELGEN_DEFAULT_OUT, balancePath = LEVELGEN_DEFAULT_BALANCE, reportDir = LEVELGEN_DEFAULT_REPORT;
  std::string rebalance, report, reference;
  levelgen::RebalanceOptions rebalanceOptions;
  uint64_t seed = levelgen::kDefaultSeed;
  std::vector<int> show;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    bool hasValue = i + 1 < argc;
    try {
      if (arg == "--out" && hasValue) out = argv[++i];
      else if (arg == "--seed" && hasValue) seed = std::stoull(argv[++i], nullptr, 0);
      else if (arg == "--balance" && hasValue) balancePath = argv[++i];
      else if (arg == "--rebalance" && hasValue) rebalance = argv[++i];
      else if (arg == "--settle") rebalanceOptions.settle = true;
      else if (arg == "--tolerance" && hasValue) rebalanceOptions.tolerance = std::stod(argv[++i]);
      else if (arg == "--gain" && hasValue) rebalanceOptions.gain = std::stod(argv[++i]);
      else if (arg == "--packs" && hasValue) {
        std::string packs = argv[++i];
        size_t dash = packs.find('-');
        rebalanceOptions.firstPack = std::stoi(packs.substr(0, dash));
        rebalanceOptions.lastPack = dash == std::string::npos ? rebalanceOptions.firstPack : std::stoi(packs.substr(dash + 1));
      } else if (arg == "--reference" && hasValue) reference = argv[++i];
      else if (arg == "--report" && hasValue) report = argv[++i];
      else if (arg == "--report-dir" && hasValue) reportDir = argv[++i];
      else if (arg == "--show" && hasValue) show.push_back(std::stoi(argv[++i]));
      else {
        std::fprintf(stderr,
                     "usage: levelgen [--out DIR] [--seed N] [--balance FILE] [--rebalance RESULTS [--settle]\n"
                     "                [--tolerance X] [--gain G] [--packs A-B] [--reference RUN[,RUN]]]\n"
                     "                [--report RESULTS] [--report-dir DIR] [--show ID]...\n");
        return 2;
      }
    } catch (const std::exception&) {
      std::fprintf(stderr, "levelgen: bad number for %s\n", arg.c_str());
      return 2;
    }
  }
  if (!reference.empty() && rebalance.empty()) {
    std::fprintf(stderr, "levelgen: --reference goes with --rebalance\n");
    return 2;
  }
  try {
    std::string error;
    levelgen::BalanceTable table;
    if (!levelgen::ReadBalance(balancePath, table, error)) {
      std::fprintf(stderr, "levelgen: %s\n", error.c_str());
      return 1;
    }
    if (!show.empty()) {
      for (int id : show) {
        const levelgen::Balance* b = id >= 0 && id < static_cast<int>(table.size()) ? &table[id] : nullptr;
        std::fputs(levelgen::AsciiView(levelgen::GenerateLevel(id, seed, b)).c_str(), stdout);
      }
      return 0;
    }
    std::vector<levelgen::Level> levels = levelgen::GenerateAll(seed, table);
    if (!rebalance.empty()) {
      auto results = levelgen::ReadResults(rebalance, error);
      if (results.empty()) {
        std::fprintf(stderr, "levelgen: %s\n", error.c_str());
        return 1;
      }
      if (!reference.empty()) {
        std::vector<std::vector<levelgen::PlayResult>> runs;
        size_t start = 0;
        while (start <= reference.size()) {
          size_t comma = reference.find(',', start);
          std::string path = reference.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
          start = comma == std::string::npos ? reference.size() + 1 : comma + 1;
          if (path.empty()) continue;
          runs.push_back(levelgen::ReadResults(path, error));
          if (runs.back().empty()) {
            std::fprintf(stderr, "levelgen: %s\n", error.c_str());
            return 1;
          }
        }
        rebalanceOptions.packWinRates = levelgen::PackWinRates(runs);
        const std::vector<double> designed = levelgen::DesignedPackWinRates();
        for (int pack = rebalanceOptions.firstPack; pack <= rebalanceOptions.lastPack; ++pack)
          if (pack >= 0 && pack < static_cast<int>(designed.size()))
            std::printf("pack %d: casual win rate aimed at %.3f (designed %.3f)\n", pack,
                        rebalanceOptions.packWinRates[pack], designed[pack]);
      }
      levelgen::RebalanceStats stats;
      table = levelgen::Rebalance(levels, table, results, stats, rebalanceOptions);
      if (!levelgen::WriteBalance(balancePath, table, error)) {
        std::fprintf(stderr, "levelgen: %s\n", error.c_str());
        return 1;
      }
      std::printf("rebalanced: %d levels with results, %d lost by the skilled player; changed %d ball counts, "
                  "%d openings, %d targets (%d lifted for rising pack medians)\n",
                  stats.played, stats.skilledLosses, stats.ballChanges, stats.openingChanges, stats.targetChanges,
                  stats.targetsLifted);
      levels = levelgen::GenerateAll(seed, table);
    }
    if (!levelgen::WriteResources(out, levelgen::Render(levels), error)) {
      std::fprintf(stderr, "levelgen: %s\n", error.c_str());
      return 1;
    }
    std::fputs(levelgen::Summary(levels).c_str(), stdout);
    std::printf("wrote %d levels to %s\n", static_cast<int>(levels.size()), out.c_str());
    if (!report.empty()) {
      auto results = levelgen::ReadResults(report, error);
      if (results.empty() || !levelgen::WriteReport(reportDir, levels, table, results, error)) {
        std::fprintf(stderr, "levelgen: %s\n", error.c_str());
        return 1;
      }
      std::printf("wrote the balance report to %s\n", reportDir.c_str());
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "levelgen: %s\n", e.what());
    return 1;
  }
  return 0;
}
