#include <gtest/gtest.h>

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

bool Parse(std::vector<std::string> args, AppOptions& out, std::string& error) {
    args.insert(args.begin(), "pelloria");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    return ParseAppOptions(int(argv.size()), argv.data(), out, error);
}

// Runs the game with `args` and returns what it printed and its exit code.
std::pair<std::string, int> RunGameWith(std::vector<std::string> args) {
    GameProcess game(std::move(args));
    std::string out = game.ReadAll();
    return {out, game.Wait()};
}

TEST(CommandLine, EveryOptionTheParserTakesIsOnItsOwnHelpLine) {
    const std::string help = AppUsage();
    std::set<std::string> names;
    for (const AppOptionSpec& o : AppOptionTable()) {
        SCOPED_TRACE(o.name);
        EXPECT_TRUE(names.insert(o.name).second) << "listed twice";
        EXPECT_TRUE(o.help && *o.help) << "no help text";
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
    int lines = 0;
    for (char c : block) lines += c == '\n';
    EXPECT_EQ(lines, int(names.size())) << block;
}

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
        {{"--headles"}, false, "unknown option --headles"},
        {{"headless"}, false, "unknown option headless"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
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
    ASSERT_FALSE(names.empty()) << help;
    std::string dir = testing_support::MakeTempDir("pelloria-help");
    GameProcess game({"--automation", "--data-dir", dir, "--scene", "Scenes/Example"});
    ASSERT_TRUE(game.Running());
    for (const std::string& name : names) {
        if (name == "quit") continue;
        SCOPED_TRACE(name);
        // Without their fields most commands refuse, but none may be unknown.
        Json a = game.Send({{"cmd", name}});
        EXPECT_EQ(a.value("error", "").find("unknown command"), std::string::npos) << a.dump();
    }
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
    std::regex dispatch(R"re(name == "([a-z_]+)")re");
    int found = 0;
    for (auto it = std::sregex_iterator(source.begin(), source.end(), dispatch); it != std::sregex_iterator(); ++it) {
        const std::string name = (*it)[1];
        SCOPED_TRACE(name);
        ++found;
        EXPECT_NE(help.find("{\"cmd\":\"" + name + "\""), std::string::npos) << help;
    }
    EXPECT_GE(found, 11) << "the dispatch pattern no longer matches the runner's source";
}

}  // namespace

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
