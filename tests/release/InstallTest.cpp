/*
 * Installs the build tree into a temporary prefix and packs it as a Debian package, then inspects
 * the files and runs the installed game. The install happens once for its suite and the tests
 * share the prefix, so what one test changes there stays changed for the next. The package test
 * uses a directory of its own. Both the install and the packing write a log, which is shown when
 * the command fails.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "../common/GameProcess.h"

using testing_support::GameProcess;
using Json = nlohmann::json;
namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty text, so a missing file shows up in the caller's
// size or search check. Binary mode keeps the bytes of the PNG files unchanged.
std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Installs the build tree into a fresh prefix, as `cmake --install` does for a player or a package.
class Installed : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        prefix_ = testing_support::MakeTempDir("pelloria-install");
        // The shell opens install.log before cmake starts, so the prefix directory must already
        // exist. The quotes keep paths with spaces in one piece.
        std::string cmd = std::string("'") + PELLORIA_CMAKE + "' --install '" + PELLORIA_BUILD_DIR + "' --prefix '" +
                          prefix_ + "' > '" + prefix_ + "/install.log' 2>&1";
        installCode_ = std::system(cmd.c_str());
    }
    static void TearDownTestSuite() { fs::remove_all(prefix_); }
    void SetUp() override {
        // The suite setup only stores the exit code. Checking it here stops each test of the suite
        // after a failed install and prints the log.
        ASSERT_EQ(installCode_, 0) << ReadText(fs::path(prefix_) / "install.log");
    }
    static fs::path Prefix() { return prefix_; }
    static inline std::string prefix_;
    // Starts at -1 so that an install that never ran is not taken for a success.
    static inline int installCode_ = -1;
};

TEST_F(Installed, PutsTheGameItsDataAndItsDesktopFilesWhereTheyBelong) {
    const fs::path p = Prefix();
    struct stat st {};
    ASSERT_EQ(stat((p / "bin/pelloria").c_str(), &st), 0);
    // Tests the owner's execute bit, which a plain file copy could lose.
    EXPECT_TRUE(st.st_mode & S_IXUSR) << "the game is not executable";
    for (const char* rel : {"share/pelloria/Prefabs/UIHome.json", "share/pelloria/Scenes/Main.json",
                            "share/pelloria/Textures/UI/panel.svg", "share/pelloria/Data/levels.db",
                            "share/icons/hicolor/scalable/apps/com.pelloria.game.svg",
                            "share/icons/hicolor/48x48/apps/com.pelloria.game.png",
                            "share/icons/hicolor/256x256/apps/com.pelloria.game.png"}) {
        SCOPED_TRACE(rel);
        EXPECT_TRUE(fs::is_regular_file(p / rel));
        EXPECT_GT(fs::file_size(p / rel), 0u);
    }
    // The PNG icons are real PNGs of their size (width and height sit at bytes 16..23).
    for (int size : {48, 256}) {
        SCOPED_TRACE(size);
        std::string png = ReadText(p / ("share/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) +
                                        "/apps/com.pelloria.game.png"));
        // Guards the reads below, which go up to byte 23.
        ASSERT_GT(png.size(), 24u);
        // A PNG file starts with one byte outside ASCII, so its readable letters begin at index 1.
        EXPECT_EQ(png.substr(1, 3), "PNG");
        // Joins four bytes with the highest first, the order PNG uses: 0, 0, 1, 0 gives 256. The
        // cast to uint8_t matters because char may be signed, and a byte of 128 or more would then
        // spread ones over the higher bits.
        auto be32 = [&](size_t at) {
            return (unsigned(uint8_t(png[at])) << 24) | (unsigned(uint8_t(png[at + 1])) << 16) |
                   (unsigned(uint8_t(png[at + 2])) << 8) | unsigned(uint8_t(png[at + 3]));
        };
        EXPECT_EQ(be32(16), unsigned(size));
        EXPECT_EQ(be32(20), unsigned(size));
    }

    std::string desktop = ReadText(p / "share/applications/com.pelloria.game.desktop");
    // The leading line break pins a key to the start of its line, so GenericName=Pelloria would
    // not pass for Name=Pelloria. The group header goes without one because it may be the very
    // first line.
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
    // Any @ fails, so the metadata text cannot contain an e-mail address either.
    EXPECT_EQ(meta.find('@'), std::string::npos) << "an unfilled placeholder: " << meta;
}

TEST_F(Installed, StartsHeadlessToTheHomeScreenFromItsOwnData) {
    const fs::path p = Prefix();
    // Mark the installed copy so the home screen shows which resources the game read.
    fs::path home = p / "share/pelloria/Prefabs/UIHome.json";
    std::string text = ReadText(home);
    auto at = text.find("\"BALLS & BRICKS\"");
    ASSERT_NE(at, std::string::npos);
    // The title is 14 characters and its two quotes make 16. The quotes are replaced along with
    // it, so the JSON stays valid.
    text.replace(at, 16, "\"INSTALLED COPY\"");
    // The temporary stream is closed at the end of this statement, so the changed text is written
    // before the game starts.
    std::ofstream(home, std::ios::binary | std::ios::trunc) << text;

    GameProcess version({"--version"}, false, (p / "bin/pelloria").string());
    EXPECT_EQ(version.ReadAll(), std::string("pelloria ") + PELLORIA_VERSION + "\n");
    EXPECT_EQ(version.Wait(), 0);

    // A new directory, so the levels.db found in it at the end must have come from this run.
    std::string data = testing_support::MakeTempDir("pelloria-installed-data");
    GameProcess game({"--automation", "--data-dir", data, "--seed", "3"}, false, (p / "bin/pelloria").string());
    ASSERT_TRUE(game.Running());
    Json top = Json::object();
    // Steps five frames at a time until the home screen is on top, for at most 1500 frames. The
    // empty object before the first answer yields null, which does not equal UIHome, so the loop
    // is entered.
    for (int i = 0; i < 300 && top.value("top", Json()) != "UIHome"; ++i) {
        game.Send({{"cmd", "frames"}, {"n", 5}});
        top = game.Send({{"cmd", "top"}});
    }
    EXPECT_EQ(top.value("top", Json()), "UIHome") << top.dump();
    Json tree = game.Send({{"cmd", "tree"}, {"path", "Main/Canvas/UIHome"}});
    ASSERT_TRUE(tree.value("ok", false)) << tree.dump();
    bool marked = false;
    // Nodes without a text count as empty, and one node with the replaced title is enough.
    for (const Json& n : tree["nodes"]) marked = marked || n.value("text", "") == "INSTALLED COPY";
    EXPECT_TRUE(marked) << "the installed game did not read share/pelloria";
    EXPECT_TRUE(game.Send({{"cmd", "quit"}}).value("ok", false));
    EXPECT_EQ(game.Wait(), 0);
    // The packaged level database reached the player's data directory.
    EXPECT_TRUE(fs::is_regular_file(fs::path(data) / "levels.db"));
    fs::remove_all(data);
}

}  // namespace

namespace {

// Collects a command's standard output in chunks of up to 4096 bytes. The exit code is not passed
// on: a command that fails to start gives an empty text, and the caller's searches then fail.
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

TEST(Package, CpackBuildsADebWithTheGameItsDataAndItsDependencies) {
    // A system without the Debian tools skips the test instead of failing it. dpkg-shlibdeps is
    // the tool that works out package dependencies from the linked libraries.
    if (std::system("command -v dpkg-deb > /dev/null 2>&1 && command -v dpkg-shlibdeps > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "dpkg-deb or dpkg-shlibdeps is not installed";
    const std::string out = testing_support::MakeTempDir("pelloria-deb");
    // Takes cpack from the directory of the cmake in use, so that both belong to the same
    // installation.
    const std::string cpack = (fs::path(PELLORIA_CMAKE).parent_path() / "cpack").string();
    const std::string cmd = "'" + cpack + "' -G DEB --config '" + PELLORIA_BUILD_DIR + "/CPackConfig.cmake' -B '" + out +
                            "' > '" + out + "/cpack.log' 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << ReadText(fs::path(out) / "cpack.log");
    // pelloria_<version>_<architecture>.deb
    fs::path deb;
    // Looks only at the top level of the directory, not at cpack's working folders. The underscore
    // after the version keeps 1.2 from matching a package of 1.2.3.
    for (const auto& e : fs::directory_iterator(out))
        if (e.path().extension() == ".deb" &&
            e.path().filename().string().rfind(std::string("pelloria_") + PELLORIA_VERSION + "_", 0) == 0)
            deb = e.path();
    ASSERT_FALSE(deb.empty()) << ReadText(fs::path(out) / "cpack.log");

    // Without field names, dpkg-deb -f prints all the control fields.
    const std::string control = Output("dpkg-deb -f '" + deb.string() + "'");
    for (std::string line : {std::string("Package: pelloria\n"), std::string("Version: ") + PELLORIA_VERSION + "\n",
                             std::string("Section: games\n")}) {
        SCOPED_TRACE(line);
        EXPECT_NE(control.find(line), std::string::npos) << control;
    }
    // Only the package names are searched for, so a version condition after a name does not
    // matter.
    for (const char* dep : {"libsdl2-2.0-0", "libsqlite3-0", "libpng16-16", "fonts-comfortaa"}) {
        SCOPED_TRACE(dep);
        EXPECT_NE(control.find(dep), std::string::npos) << control;
    }
    // Box2D is linked into the program.
    EXPECT_EQ(control.find("libbox2d"), std::string::npos) << control;
    // The listing puts the path last on each line, which is why the search below ends in a line
    // break: a longer path with the same beginning does not match.
    const std::string files = Output("dpkg-deb -c '" + deb.string() + "'");
    for (const char* path : {"./usr/bin/pelloria", "./usr/share/pelloria/Data/levels.db",
                             "./usr/share/pelloria/Scenes/Main.json", "./usr/share/applications/com.pelloria.game.desktop",
                             "./usr/share/icons/hicolor/scalable/apps/com.pelloria.game.svg",
                             "./usr/share/metainfo/com.pelloria.game.metainfo.xml"}) {
        SCOPED_TRACE(path);
        EXPECT_NE(files.find(std::string(path) + "\n"), std::string::npos);
    }
    fs::remove_all(out);
}

}  // namespace
