/*
 * Checks the game's command line at two levels: by calling the option parser directly, and by
 * running the built program and looking at its output and exit code. Parser tests go through
 * Parse, which builds an argv; process tests use GameProcess, or RunInEnvironment where stderr and
 * the exact environment matter. The help text is compared both ways with the option table and the
 * automation commands, so neither can change alone. Exit codes carry meaning throughout: 0 for
 * success, 1 when no display can be used, 2 for a bad command line. Tests that need a data
 * directory make a temporary one and remove it at the end.
 */
#include <gtest/gtest.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <set>
#include <string>
#include <vector>

#include "../common/GameProcess.h"
#include "app/AppOptions.h"

using testing_support::GameProcess;
using Json = nlohmann::json;

namespace {

// Calls the parser as main would, with the program name put in at index 0. The arguments are taken
// by value because argv needs writable characters, and the pointers stay good until the call
// returns.
bool Parse(std::vector<std::string> args, AppOptions& out, std::string& error) {
    args.insert(args.begin(), "pelloria");
    // Filled after the insertion above, which moves the strings and would leave earlier pointers
    // stale.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    return ParseAppOptions(int(argv.size()), argv.data(), out, error);
}

// Runs the game with `args` and returns what it printed and its exit code.
std::pair<std::string, int> RunGameWith(std::vector<std::string> args) {
    // The output is read to its end before waiting; in the other order a game that fills the pipe
    // would block on writing while the test blocks on its exit.
    GameProcess game(std::move(args));
    std::string out = game.ReadAll();
    return {out, game.Wait()};
}

// Outcome of one run. A normal exit gives its own code and death by a signal gives 128 plus the
// signal number.
struct Finished {
    std::string out, err;
    int code = -1;  // -1: still running at the deadline (then killed)
};

// Runs the game with only the environment given (as from a login without a desktop) and collects
// both streams until it exits or `seconds` pass.
Finished RunInEnvironment(std::vector<std::string> args, std::vector<std::string> env, int seconds = 60) {
    Finished f;
    int out[2], err[2];
    // Without pipes nothing is started, and the caller sees the default code of -1.
    if (pipe(out) != 0 || pipe(err) != 0) return f;
    pid_t pid = fork();
    if (pid == 0) {
        // Puts the pipes in place of the child's stdout and stderr, which stay open across execve.
        dup2(out[1], 1);
        dup2(err[1], 2);
        close(out[0]);
        close(err[0]);
        std::string bin = PELLORIA_BINARY;
        std::vector<char*> argv{bin.data()}, envp;
        for (auto& a : args) argv.push_back(a.data());
        // execve finds the end of both arrays by a null pointer. The second array replaces the
        // whole environment, so nothing set in the test's own shell gets through.
        argv.push_back(nullptr);
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        execve(bin.c_str(), argv.data(), envp.data());
        // Reached if execve fails. _exit skips the exit handlers and buffered output copied from
        // the test process, and 127 is the shell's code for a command that could not be run.
        _exit(127);
    }
    // The parent has to give up its write ends, or the reads below would not see end of file after
    // the game exits.
    close(out[1]);
    close(err[1]);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    int open = 2;
    while (open > 0 && std::chrono::steady_clock::now() < deadline) {
        // Waits at most 100 ms at a time so that the deadline is looked at again even when the
        // game prints nothing. Both streams are polled together, so neither pipe can fill up
        // unread and stall the game.
        if (poll(fds, 2, 100) <= 0) continue;
        for (int i = 0; i < 2; ++i) {
            // A hang-up counts as readable too: the read then returns what is left, and finally 0,
            // which closes the stream. A closed stream is marked -1, which poll skips.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
            char buf[4096];
            ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n > 0) (i == 0 ? f.out : f.err).append(buf, size_t(n));
            else {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    // Streams closed in the loop are already -1, so this closes just those still open at the
    // deadline.
    for (auto& p : fds)
        if (p.fd >= 0) close(p.fd);
    int status = 0;
    // A stream still open means that time ran out. The game is killed and reaped, code stays -1,
    // and the text gathered so far is returned for the failure message.
    if (open > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return f;
    }
    waitpid(pid, &status, 0);
    // For example, exit(2) gives 2, and an end by signal 11 gives 128 + 11 = 139.
    f.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return f;
}

// Names no display and no SDL video driver, so each test adds what it wants the game to find. HOME
// points into the test's directory instead of the user's own.
std::vector<std::string> BareEnvironment(const std::string& dataDir) {
    std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=" + dataDir, "SDL_AUDIODRIVER=dummy"};
    // A sanitized build keeps its sanitizer settings (the leak suppressions among them).
    for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"})
        if (const char* v = std::getenv(name)) env.push_back(std::string(name) + "=" + v);
    return env;
}

// Counts line ends, so a message passes as one line only if it is finished by a newline.
int Lines(const std::string& s) { return int(std::count(s.begin(), s.end(), '\n')); }

TEST(CommandLine, WithoutADisplayTheGameSaysSoOnceAndStops) {
    const std::string dir = testing_support::MakeTempDir("pelloria-nodisplay");
    const std::vector<std::string> args = {"--data-dir", dir, "--platform", "desktop"};
    struct Case {
        const char* name;
        std::vector<std::string> extra;
        const char* reason;
    };
    const Case cases[] = {
        {"no display variable", {}, "neither DISPLAY nor WAYLAND_DISPLAY is set"},
        // A display named but gone (a stale DISPLAY after logging out of the desktop).
        {"a display nobody serves", {"DISPLAY=:4041"}, "the display DISPLAY=:4041 cannot be reached"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> env = BareEnvironment(dir);
        env.insert(env.end(), c.extra.begin(), c.extra.end());
        Finished f = RunInEnvironment(args, env);
        // Checked first and fatally: -1 means the run hit its deadline, and the checks of its
        // messages would then say little.
        ASSERT_NE(f.code, -1) << "still running without a display; stderr:\n" << f.err;
        EXPECT_EQ(f.code, 1);
        EXPECT_EQ(f.out, "");
        EXPECT_EQ(Lines(f.err), 1) << f.err;
        EXPECT_NE(f.err.find(c.reason), std::string::npos) << f.err;
        EXPECT_NE(f.err.find("--headless"), std::string::npos) << f.err;
    }
    // Headless needs no display, and a stand-in driver asked for by name is taken as meant.
    for (const std::vector<std::string>& run : std::vector<std::vector<std::string>>{
             {"--headless", "--frames", "30"}, {"--frames", "30"}}) {
        SCOPED_TRACE(run[0]);
        std::vector<std::string> env = BareEnvironment(dir);
        // The windowed run gets a driver that draws without a display; the headless run gets
        // neither display nor driver.
        if (run[0] != "--headless") env.push_back("SDL_VIDEODRIVER=offscreen");
        std::vector<std::string> all = args;
        all.insert(all.end(), run.begin(), run.end());
        // Without --headless the window loop runs until told to quit: only check that it is running.
        Finished f = RunInEnvironment(all, env, run[0] == "--headless" ? 120 : 5);
        // The two runs succeed in opposite ways: headless must finish its 30 frames with code 0,
        // while the windowed one must still be alive after 5 seconds, which shows as -1.
        if (run[0] == "--headless") EXPECT_EQ(f.code, 0) << f.err;
        else EXPECT_EQ(f.code, -1) << "the offscreen window stopped: " << f.err;
        EXPECT_EQ(f.err.find("no window can be opened"), std::string::npos) << f.err;
    }
    std::filesystem::remove_all(dir);
}

TEST(CommandLine, BadValuesPointToTheHelpAndLoggedTextsLoseTheirMarkup) {
    const std::string dir = testing_support::MakeTempDir("pelloria-messages");
    for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
             {"--safe-area", "a,b"}, {"--safe-area", "80"}, {"--screen", "big"}, {"--bogus"}}) {
        SCOPED_TRACE(bad[0] + (bad.size() > 1 ? " " + bad[1] : ""));
        Finished f = RunInEnvironment(bad, BareEnvironment(dir));
        EXPECT_EQ(f.code, 2);
        EXPECT_EQ(f.out, "");
        // Searching backwards from position 0 can match at the start alone, so this tests for a
        // prefix.
        EXPECT_EQ(f.err.rfind("pelloria: ", 0), 0u) << f.err;
        EXPECT_NE(f.err.find("pelloria --help"), std::string::npos) << f.err;
    }
    // The level database says goodbye in green on screen; its log line has the words only.
    Finished run = RunInEnvironment({"--headless", "--frames", "30", "--data-dir", dir}, BareEnvironment(dir), 120);
    EXPECT_EQ(run.code, 0) << run.err;
    // The closing bracket before the words and the newline after them pin down the whole text, so
    // leftover markup on either side would fail here.
    EXPECT_NE(run.err.find("] DataLevelManager Was Destroyed. Close Database.\n"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("<color"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("</"), std::string::npos) << run.err;
    std::filesystem::remove_all(dir);
}

// Walks the parser's own option table, so an option added there is covered without touching the
// test.
TEST(CommandLine, EveryOptionTheParserTakesIsOnItsOwnHelpLine) {
    const std::string help = AppUsage();
    std::set<std::string> names;
    for (const AppOptionSpec& o : AppOptionTable()) {
        SCOPED_TRACE(o.name);
        EXPECT_TRUE(names.insert(o.name).second) << "listed twice";
        EXPECT_TRUE(o.help && *o.help) << "no help text";
        // An option's line starts with two spaces, then its name and any value placeholder. The
        // space at the end stops a name from matching a longer one that begins with it.
        std::string line = std::string("\n  ") + o.name + (o.value ? std::string(" ") + o.value : "") + " ";
        EXPECT_NE(help.find(line), std::string::npos) << help;
        AppOptions parsed;
        std::string error;
        if (o.value) {
            // A value-taking option without its value is refused by name, not as unknown.
            EXPECT_FALSE(Parse({o.name}, parsed, error));
            EXPECT_EQ(error, std::string(o.name) + " needs a value");
        } else {
            EXPECT_TRUE(Parse({o.name}, parsed, error)) << error;
        }
    }
    // Every line of the options block is one option.
    std::string block = help.substr(help.find("options:\n"), help.find("\n\n", help.find("options:\n")) -
                                                                   help.find("options:\n"));
    // The block starts with the newline of its heading and stops before that of its last option,
    // so the two cancel out: three options give 1 + 2 = 3.
    int lines = 0;
    for (char c : block) lines += c == '\n';
    EXPECT_EQ(lines, int(names.size())) << block;
}

// The first case sets several options at once and has its stored values checked; the others must
// fail with the exact message. Among them are a number with letters after it (12abc), a size that
// is too small (10x10), a safe area of three values where two or four are due, and a misspelt name
// that must not pass as an abbreviation.
TEST(CommandLine, ValuesAreCheckedAndStored) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
        std::string error;
    };
    const std::vector<Case> cases = {
        {{"--seed", "42", "--screen", "1080x2340", "--platform", "ios", "--frames", "3"}, true, ""},
        {{"--seed", "-1"}, false, "--seed needs a non-negative integer"},
        {{"--seed", "12abc"}, false, "--seed needs a non-negative integer"},
        {{"--screen", "10x10"}, false, "--screen needs WxH, e.g. 1080x1920"},
        {{"--screen", "1080"}, false, "--screen needs WxH, e.g. 1080x1920"},
        {{"--platform", "toaster"}, false, "--platform must be android, ios or desktop"},
        {{"--frames", "-5"}, false, "--frames needs a count"},
        {{"--safe-area", "a,b"}, false, "--safe-area needs TOP,BOTTOM[,LEFT,RIGHT] in pixels, e.g. 80,40"},
        {{"--safe-area", "80,40,10"}, false, "--safe-area needs TOP,BOTTOM[,LEFT,RIGHT] in pixels, e.g. 80,40"},
        {{"--headles"}, false, "unknown option --headles"},
        {{"headless"}, false, "unknown option headless"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
        // Fresh options for each case, so a value stored by an earlier one cannot make a later
        // check pass.
        AppOptions o;
        std::string error;
        EXPECT_EQ(Parse(c.args, o, error), c.ok);
        EXPECT_EQ(error, c.error);
        if (c.ok) {
            EXPECT_EQ(o.seed, 42u);
            EXPECT_TRUE(o.seedGiven);
            EXPECT_EQ(o.screenWidth, 1080);
            EXPECT_EQ(o.screenHeight, 2340);
            EXPECT_EQ(o.platform, "ios");
            EXPECT_EQ(o.frames, 3);
        }
    }
    AppOptions o;
    std::string error;
    ASSERT_TRUE(Parse({"--automation", "-h"}, o, error)) << error;
    EXPECT_TRUE(o.headless) << "automation runs headless";
    EXPECT_TRUE(o.help);
}

TEST(CommandLine, HelpAndVersionPrintAndExitWithoutStarting) {
    auto [help, helpCode] = RunGameWith({"--help"});
    EXPECT_EQ(helpCode, 0);
    // The test calls the same usage function as the game, so the printed help must match it to the
    // last character.
    EXPECT_EQ(help, AppUsage());
    EXPECT_EQ(help.rfind("usage: pelloria", 0), 0u) << help;

    auto [version, versionCode] = RunGameWith({"--version"});
    EXPECT_EQ(versionCode, 0);
    EXPECT_EQ(version, std::string("pelloria ") + PELLORIA_VERSION + "\n");
    EXPECT_TRUE(std::regex_match(version, std::regex("pelloria [0-9]+\\.[0-9]+\\.[0-9]+\n"))) << version;

    // A bad command line prints nothing on stdout and exits 2, before any window or scene.
    for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
             {"--platform", "toaster"}, {"--bogus"}, {"--data-dir"}}) {
        SCOPED_TRACE(bad[0]);
        // The third command line names --data-dir without a value, which has to be refused like an
        // unknown option.
        auto [out, code] = RunGameWith(bad);
        EXPECT_EQ(code, 2);
        EXPECT_EQ(out, "");
    }
}

TEST(CommandLine, EveryAutomationCommandInTheHelpIsOneTheGameKnows) {
    const std::string help = AppUsage();
    std::regex command(R"(\{"cmd":"([a-z]+)\")");
    std::vector<std::string> names;
    for (auto it = std::sregex_iterator(help.begin(), help.end(), command); it != std::sregex_iterator(); ++it)
        names.push_back((*it)[1]);
    // With no names found the loop below would check nothing and the test would pass emptily.
    ASSERT_FALSE(names.empty()) << help;
    std::string dir = testing_support::MakeTempDir("pelloria-help");
    GameProcess game({"--automation", "--data-dir", dir, "--scene", "Scenes/Example"});
    ASSERT_TRUE(game.Running());
    for (const std::string& name : names) {
        // Sent here, quit would end the game before the remaining names were tried; it is sent
        // last instead.
        if (name == "quit") continue;
        SCOPED_TRACE(name);
        // Without their fields most commands refuse, but none may be unknown.
        Json a = game.Send({{"cmd", name}});
        EXPECT_EQ(a.value("error", "").find("unknown command"), std::string::npos) << a.dump();
    }
    // Proves that an unknown command is answered in the very words searched for above; if the
    // wording changed, the loop alone would not notice.
    EXPECT_EQ(game.Send({{"cmd", "nosuch"}}).value("error", ""), "unknown command: nosuch");
    EXPECT_TRUE(game.Send({{"cmd", "quit"}}).value("ok", false));
    EXPECT_EQ(game.Wait(), 0);
    std::filesystem::remove_all(dir);
}

TEST(CommandLine, EveryCommandTheAutomationRunnerDispatchesIsInTheHelp) {
    // The runner dispatches on `name == "..."`; a command added there without a help line fails here.
    std::ifstream in(std::filesystem::path(PELLORIA_TEST_DIR) / "../../src/engine/Automation.cpp");
    ASSERT_TRUE(in) << "the automation source is not beside the tests";
    std::stringstream text;
    text << in.rdbuf();
    const std::string source = text.str(), help = AppUsage();
    // Works on the source as plain text, so it depends on how the comparison is spelt there, down
    // to the spaces round the equals signs.
    std::regex dispatch(R"re(name == "([a-z_]+)")re");
    int found = 0;
    for (auto it = std::sregex_iterator(source.begin(), source.end(), dispatch); it != std::sregex_iterator(); ++it) {
        const std::string name = (*it)[1];
        SCOPED_TRACE(name);
        ++found;
        // The closing quote is part of the search, so a command cannot pass on the help line of a
        // longer name.
        EXPECT_NE(help.find("{\"cmd\":\"" + name + "\""), std::string::npos) << help;
    }
    // Guards the test itself: if the comparisons were rewritten in another form, the loop would
    // find too few names and miss commands silently.
    EXPECT_GE(found, 11) << "the dispatch pattern no longer matches the runner's source";
}

}  // namespace

// Choosing balls after box2d shows that the option really overwrites the value, which the default
// alone could not prove. An unknown engine is refused with the two valid names.
TEST(CommandLine, PhysicsEngineChoice) {
    AppOptions o;
    std::string error;
    EXPECT_EQ(o.physics, "balls");
    EXPECT_TRUE(Parse({"--physics", "box2d"}, o, error)) << error;
    EXPECT_EQ(o.physics, "box2d");
    EXPECT_TRUE(Parse({"--physics", "balls"}, o, error)) << error;
    EXPECT_EQ(o.physics, "balls");
    EXPECT_FALSE(Parse({"--physics", "havok"}, o, error));
    EXPECT_EQ(error, "--physics must be balls or box2d");
}
