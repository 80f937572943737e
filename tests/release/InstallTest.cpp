/*
 * Checks that the game, once installed with cmake or packed as a Debian package, has its files in
 * place and runs from its own resources. Each fixture does its slow step once per suite, keeps the
 * result in static members and lets SetUp stop a test when that step failed. The tests then look
 * at the files and their text, run outside validators where these are installed, and start the
 * game itself. To prove which resources were read, the start tests change the title in the home
 * prefab and look for the new text in the node tree of the running game.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "../common/GameProcess.h"
#include "app/AppOptions.h"

using testing_support::GameProcess;
using Json = nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Binary mode keeps every byte as it is, which the PNG check needs. A file that cannot be opened
// gives an empty string, so a later search in it finds nothing.
std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Installs the build tree into a fresh prefix, as `cmake --install` does for a player or a package.
class Installed : public ::testing::Test {
protected:
    // Runs once for the suite, so all its tests share one installed tree. The exit code is only
    // stored here; SetUp asserts on it before each test.
    static void SetUpTestSuite() {
        prefix_ = testing_support::MakeTempDir("pelloria-install");
        // The single quotes keep paths with spaces whole. The log lies inside the prefix, so it
        // goes away with the tree; the shell opens it before cmake starts, so the directory has to
        // exist by then.
        std::string cmd = std::string("'") + PELLORIA_CMAKE + "' --install '" + PELLORIA_BUILD_DIR + "' --prefix '" +
                          prefix_ + "' > '" + prefix_ + "/install.log' 2>&1";
        installCode_ = std::system(cmd.c_str());
    }
    static void TearDownTestSuite() { fs::remove_all(prefix_); }
    // A fatal failure here keeps the test body from running, so no test looks at a half-installed
    // tree. The message carries the install log.
    void SetUp() override {
        ASSERT_EQ(installCode_, 0) << ReadText(fs::path(prefix_) / "install.log");
    }
    static fs::path Prefix() { return prefix_; }
    static inline std::string prefix_;
    // Starts as a failure code, so an install that did not run cannot pass for a success.
    static inline int installCode_ = -1;
};

TEST_F(Installed, PutsTheGameItsDataAndItsDesktopFilesWhereTheyBelong) {
    const fs::path p = Prefix();
    // stat is used because the test needs the mode bits as well: S_IXUSR is the owner's execute
    // permission.
    struct stat st {};
    // A plain install keeps bin/ (only the Debian package moves the game to games/).
    ASSERT_EQ(stat((p / "bin/pelloria").c_str(), &st), 0);
    EXPECT_FALSE(fs::exists(p / "games"));
    EXPECT_TRUE(st.st_mode & S_IXUSR) << "the game is not executable";
    for (const char* rel : {"share/pelloria/Prefabs/UIHome.json", "share/pelloria/Scenes/Main.json",
                            "share/pelloria/Textures/UI/panel.svg", "share/pelloria/Data/levels.db",
                            "share/icons/hicolor/scalable/apps/com.pelloria.game.svg",
                            "share/icons/hicolor/48x48/apps/com.pelloria.game.png",
                            "share/icons/hicolor/256x256/apps/com.pelloria.game.png",
                            "share/man/man6/pelloria.6.gz", "share/doc/pelloria/copyright",
                            "share/doc/pelloria/changelog.Debian.gz"}) {
        SCOPED_TRACE(rel);
        EXPECT_TRUE(fs::is_regular_file(p / rel));
        EXPECT_GT(fs::file_size(p / rel), 0u);
    }
    // The PNG icons are real PNGs of their size (width and height sit at bytes 16..23).
    for (int size : {48, 256}) {
        SCOPED_TRACE(size);
        std::string png = ReadText(p / ("share/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) +
                                        "/apps/com.pelloria.game.png"));
        // be32 below reads up to byte 23, so a shorter file has to end the test here.
        ASSERT_GT(png.size(), 24u);
        // The first byte of a PNG signature is not a letter; the name follows in bytes 1 to 3.
        EXPECT_EQ(png.substr(1, 3), "PNG");
        // Reads four bytes, highest first. The cast to uint8_t comes before the widening, or a
        // char of 0x80 and above could be sign-extended and spoil the higher bits. Bytes 00 00 01
        // 00 give 256.
        auto be32 = [&](size_t at) {
            return (unsigned(uint8_t(png[at])) << 24) | (unsigned(uint8_t(png[at + 1])) << 16) |
                   (unsigned(uint8_t(png[at + 2])) << 8) | unsigned(uint8_t(png[at + 3]));
        };
        EXPECT_EQ(be32(16), unsigned(size));
        EXPECT_EQ(be32(20), unsigned(size));
    }

    std::string desktop = ReadText(p / "share/applications/com.pelloria.game.desktop");
    // The newlines on both sides make each entry match a whole line: "\nName=Pelloria\n" is not
    // satisfied by a GenericName line. The group header has no leading newline because it may be
    // the first line of the file.
    for (const char* line : {"[Desktop Entry]\n", "\nType=Application\n", "\nName=Pelloria\n", "\nExec=pelloria\n",
                             "\nIcon=com.pelloria.game\n", "\nTerminal=false\n", "\nStartupWMClass=pelloria\n", "\nCategories=Game;ArcadeGame;\n"}) {
        SCOPED_TRACE(line);
        EXPECT_NE(desktop.find(line), std::string::npos) << desktop;
    }
    std::string meta = ReadText(p / "share/metainfo/com.pelloria.game.metainfo.xml");
    for (std::string part : {std::string("<id>com.pelloria.game</id>"),
                             std::string("<launchable type=\"desktop-id\">com.pelloria.game.desktop</launchable>"),
                             std::string("<binary>pelloria</binary>"),
                             std::string("<release version=\"") + PELLORIA_VERSION + "\""}) {
        SCOPED_TRACE(part);
        EXPECT_NE(meta.find(part), std::string::npos) << meta;
    }
    // CMake templates mark their variables as @NAME@. The check forbids the character in the whole
    // file, so an e-mail address in the metadata would fail it too.
    EXPECT_EQ(meta.find('@'), std::string::npos) << "an unfilled placeholder: " << meta;
    // The phone profiles show ads and send play statistics: the content rating says so.
    for (const char* attribute : {"<content_attribute id=\"money-advertising\">moderate<",
                                  "<content_attribute id=\"social-info\">moderate<"}) {
        SCOPED_TRACE(attribute);
        EXPECT_NE(meta.find(attribute), std::string::npos) << meta;
    }
}

TEST_F(Installed, DesktopEntryAndAppStreamFileValidate) {
    const fs::path p = Prefix();
    struct Check {
        const char* tool;
        std::string command;
    };
    // The option --no-net keeps appstreamcli from checking links over the network, so the result
    // does not depend on a connection.
    const Check checks[] = {
        {"desktop-file-validate", "desktop-file-validate '" + (p / "share/applications/com.pelloria.game.desktop").string() + "'"},
        {"appstreamcli", "appstreamcli validate --no-net --pedantic '" +
                             (p / "share/metainfo/com.pelloria.game.metainfo.xml").string() + "'"},
    };
    int ran = 0;
    for (const Check& c : checks) {
        SCOPED_TRACE(c.tool);
        // A missing tool is passed over and the other one still counts; the test is reported as
        // skipped only when neither ran.
        if (std::system(("command -v " + std::string(c.tool) + " > /dev/null 2>&1").c_str()) != 0) continue;
        ++ran;
        std::string out;
        // The shell appends the tool's exit status to its output as a last line, so one string
        // holds both the messages and the result. The status from pclose would be that of echo.
        if (FILE* f = popen((c.command + " 2>&1; echo \"exit $?\"").c_str(), "r")) {
            char buf[4096];
            size_t n;
            while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
            pclose(f);
        }
        EXPECT_NE(out.find("exit 0\n"), std::string::npos) << out;
        // A validator can print a warning and still exit with 0, so the text is searched as well.
        EXPECT_EQ(out.find("warning"), std::string::npos) << out;
    }
    if (ran == 0) GTEST_SKIP() << "neither desktop-file-validate nor appstreamcli is installed";
}

// This test changes the shared installed tree. The other tests of the suite ask only that
// UIHome.json exists and is not empty, so they pass before or after it.
TEST_F(Installed, StartsHeadlessToTheHomeScreenFromItsOwnData) {
    const fs::path p = Prefix();
    // Mark the installed copy so the home screen shows which resources the game read.
    fs::path home = p / "share/pelloria/Prefabs/UIHome.json";
    std::string text = ReadText(home);
    auto at = text.find("\"BALLS & BRICKS\"");
    ASSERT_NE(at, std::string::npos);
    // 16 is the length of the title with its two quotes: 14 characters plus 2. Replacing the
    // quotes along with the text keeps the JSON valid.
    text.replace(at, 16, "\"INSTALLED COPY\"");
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the game is started.
    std::ofstream(home, std::ios::binary | std::ios::trunc) << text;

    GameProcess version({"--version"}, false, (p / "bin/pelloria").string());
    // The whole output is compared, so an extra log line would fail the test as well.
    EXPECT_EQ(version.ReadAll(), std::string("pelloria ") + PELLORIA_VERSION + "\n");
    EXPECT_EQ(version.Wait(), 0);

    std::string data = testing_support::MakeTempDir("pelloria-installed-data");
    GameProcess game({"--automation", "--data-dir", data, "--seed", "3"}, false, (p / "bin/pelloria").string());
    ASSERT_TRUE(game.Running());
    Json top = Json::object();
    // Gives the game up to 300 rounds of 5 frames, 1500 in all, to reach the home screen. Before
    // the first reply top is an empty object, so value returns null, which differs from "UIHome"
    // and lets the loop start.
    for (int i = 0; i < 300 && top.value("top", Json()) != "UIHome"; ++i) {
        game.Send({{"cmd", "frames"}, {"n", 5}});
        top = game.Send({{"cmd", "top"}});
    }
    EXPECT_EQ(top.value("top", Json()), "UIHome") << top.dump();
    Json tree = game.Send({{"cmd", "tree"}, {"path", "Main/Canvas/UIHome"}});
    ASSERT_TRUE(tree.value("ok", false)) << tree.dump();
    bool marked = false;
    for (const Json& n : tree["nodes"]) marked = marked || n.value("text", "") == "INSTALLED COPY";
    EXPECT_TRUE(marked) << "the installed game did not read share/pelloria";
    EXPECT_TRUE(game.Send({{"cmd", "quit"}}).value("ok", false));
    EXPECT_EQ(game.Wait(), 0);
    // The packaged level database reached the player's data directory.
    EXPECT_TRUE(fs::is_regular_file(fs::path(data) / "levels.db"));
    // Comes after Wait, when the game no longer uses the directory.
    fs::remove_all(data);
}

}  // namespace

namespace {

// Returns what the command wrote to standard output, or an empty string if it could not be
// started. The exit status is dropped; a caller that needs it, or the error stream, adds them in
// the command itself.
std::string Output(const std::string& cmd) {
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        pclose(p);
    }
    return out;
}

// Packs the build tree once with cpack, as `cpack -G DEB` in the README does.
class Package : public ::testing::Test {
protected:
    // Without the Debian tools this returns before anything is created, and haveTools_ stays false
    // so that SetUp skips the tests.
    static void SetUpTestSuite() {
        if (std::system("command -v dpkg-deb > /dev/null 2>&1 && command -v dpkg-shlibdeps > /dev/null 2>&1") != 0)
            return;
        haveTools_ = true;
        out_ = testing_support::MakeTempDir("pelloria-deb");
        // Takes cpack from the directory of the configured cmake, not from the search path, so
        // both come from the same installation.
        const std::string cpack = (fs::path(PELLORIA_CMAKE).parent_path() / "cpack").string();
        const std::string cmd = "'" + cpack + "' -G DEB --config '" + PELLORIA_BUILD_DIR + "/CPackConfig.cmake' -B '" +
                                out_ + "' > '" + out_ + "/cpack.log' 2>&1";
        cpackCode_ = std::system(cmd.c_str());
        // pelloria_<version>-<revision>_<architecture>.deb
        for (const auto& e : fs::directory_iterator(out_))
            if (e.path().extension() == ".deb" &&
                e.path().filename().string().rfind(std::string("pelloria_") + PELLORIA_VERSION + "-1_", 0) == 0)
                deb_ = e.path();
    }
    static void TearDownTestSuite() {
        // out_ stays empty when the tools were missing and no directory was made.
        if (!out_.empty()) fs::remove_all(out_);
    }
    // The order matters: without the tools cpackCode_ is still -1, so the skip has to come before
    // the assertions. An empty deb_ means cpack succeeded but left no package with the expected
    // name.
    void SetUp() override {
        if (!haveTools_) GTEST_SKIP() << "dpkg-deb or dpkg-shlibdeps is not installed";
        ASSERT_EQ(cpackCode_, 0) << ReadText(fs::path(out_) / "cpack.log");
        ASSERT_FALSE(deb_.empty()) << ReadText(fs::path(out_) / "cpack.log");
    }
    static inline bool haveTools_ = false;
    static inline int cpackCode_ = -1;
    static inline std::string out_;
    static inline fs::path deb_;
};

TEST_F(Package, HoldsTheGameInGamesItsDataItsPapersAndItsDependencies) {
    const std::string control = Output("dpkg-deb -f '" + deb_.string() + "'");
    for (std::string line : {std::string("Package: pelloria\n"), std::string("Version: ") + PELLORIA_VERSION + "-1\n",
                             std::string("Section: games\n")}) {
        SCOPED_TRACE(line);
        EXPECT_NE(control.find(line), std::string::npos) << control;
    }
    for (const char* dep : {"libsdl2-2.0-0", "libsqlite3-0", "libpng16-16", "fonts-comfortaa"}) {
        SCOPED_TRACE(dep);
        EXPECT_NE(control.find(dep), std::string::npos) << control;
    }
    // Box2D is linked into the program.
    EXPECT_EQ(control.find("libbox2d"), std::string::npos) << control;
    // A summary line, then an extended description of several lines.
    const std::string description = Output("dpkg-deb -f '" + deb_.string() + "' Description");
    // Five newlines stand for the summary and at least four further lines.
    EXPECT_GE(std::count(description.begin(), description.end(), '\n'), 5) << description;

    const std::string files = Output("dpkg-deb -c '" + deb_.string() + "'");
    for (const char* path : {"./usr/games/pelloria", "./usr/share/pelloria/Data/levels.db",
                             "./usr/share/pelloria/Scenes/Main.json", "./usr/share/applications/com.pelloria.game.desktop",
                             "./usr/share/icons/hicolor/scalable/apps/com.pelloria.game.svg",
                             "./usr/share/metainfo/com.pelloria.game.metainfo.xml",
                             "./usr/share/man/man6/pelloria.6.gz", "./usr/share/doc/pelloria/copyright",
                             "./usr/share/doc/pelloria/changelog.Debian.gz"}) {
        SCOPED_TRACE(path);
        // The listing ends each line with the path, so the added newline demands the full path and
        // not just the start of a longer one.
        EXPECT_NE(files.find(std::string(path) + "\n"), std::string::npos) << files;
    }
    EXPECT_EQ(files.find("./usr/bin/"), std::string::npos) << "Debian keeps games in /usr/games:\n" << files;
}

TEST_F(Package, LintianFindsNoErrorAndNoWarning) {
    if (std::system("command -v lintian > /dev/null 2>&1") != 0) GTEST_SKIP() << "lintian is not installed";
    const std::string report = Output("lintian --fail-on error,warning '" + deb_.string() + "' 2>&1; echo \"exit $?\"");
    // Printed on success too, so that remarks below the level of a warning can be seen in the test
    // log.
    std::printf("%s", report.c_str());
    EXPECT_NE(report.find("\nexit 0\n"), std::string::npos) << report;
    std::istringstream lines(report);
    // rfind with position 0 tests only the start of the line, where lintian puts the severity
    // letter.
    for (std::string line; std::getline(lines, line);)
        EXPECT_FALSE(line.rfind("E: ", 0) == 0 || line.rfind("W: ", 0) == 0) << line;
}

TEST_F(Package, TheGameInGamesFindsItsDataAndReachesTheHomeScreen) {
    const std::string root = testing_support::MakeTempDir("pelloria-deb-tree");
    // Unpacks the files without installing the package, so neither root rights nor its
    // dependencies' registration are involved.
    ASSERT_EQ(std::system(("dpkg-deb -x '" + deb_.string() + "' '" + root + "'").c_str()), 0);
    const std::string game = root + "/usr/games/pelloria";
    // Mark the unpacked copy so the home screen shows which resources the game read.
    const fs::path home = fs::path(root) / "usr/share/pelloria/Prefabs/UIHome.json";
    std::string text = ReadText(home);
    const auto at = text.find("\"BALLS & BRICKS\"");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 16, "\"PACKAGED COPY\"");
    std::ofstream(home, std::ios::binary | std::ios::trunc) << text;
    GameProcess version({"--version"}, false, game);
    EXPECT_EQ(version.ReadAll(), std::string("pelloria ") + PELLORIA_VERSION + "\n");
    EXPECT_EQ(version.Wait(), 0);
    std::string data = testing_support::MakeTempDir("pelloria-deb-data");
    {
        // The inner block ends the lifetime of play before the data directory is examined and
        // removed.
        GameProcess play({"--automation", "--data-dir", data, "--seed", "3"}, false, game);
        ASSERT_TRUE(play.Running());
        Json top = Json::object();
        for (int i = 0; i < 300 && top.value("top", Json()) != "UIHome"; ++i) {
            play.Send({{"cmd", "frames"}, {"n", 5}});
            top = play.Send({{"cmd", "top"}});
        }
        EXPECT_EQ(top.value("top", Json()), "UIHome") << top.dump();
        Json tree = play.Send({{"cmd", "tree"}, {"path", "Main/Canvas/UIHome"}});
        bool marked = false;
        for (const Json& n : tree.value("nodes", Json::array())) marked = marked || n.value("text", "") == "PACKAGED COPY";
        EXPECT_TRUE(marked) << "the game in usr/games did not read usr/share/pelloria";
        EXPECT_TRUE(play.Send({{"cmd", "quit"}}).value("ok", false));
        EXPECT_EQ(play.Wait(), 0);
    }
    EXPECT_TRUE(fs::is_regular_file(fs::path(data) / "levels.db"));
    // The manual page is the option table --help prints.
    const std::string page = Output("gzip -dc '" + root + "/usr/share/man/man6/pelloria.6.gz'");
    EXPECT_EQ(page.rfind(".TH PELLORIA 6 ", 0), 0u) << page.substr(0, 200);
    // Goes through the program's own option table, so an option added there without an entry in
    // the manual page fails here under its name.
    for (const AppOptionSpec& o : AppOptionTable()) {
        SCOPED_TRACE(o.name);
        std::string roff;
        // The manual page writes each hyphen as a backslash and a hyphen, so --seed becomes
        // \-\-seed.
        for (const char* c = o.name; *c; ++c) roff += *c == '-' ? std::string("\\-") : std::string(1, *c);
        // An option with a value is sought as a .BI line with a space after the name, where the
        // argument follows; one without a value as a .B line that ends at the name. For --seed
        // with a value this is ".BI \-\-seed ".
        EXPECT_NE(page.find("\n.B" + std::string(o.value ? "I " : " ") + roff + (o.value ? " " : "\n")),
                  std::string::npos);
    }
    fs::remove_all(data);
    fs::remove_all(root);
}

}  // namespace
