/*
 * Checks how the engine finds and loads resources by path: natural name order, sprite sizes and
 * borders, texts, JSON templates, audio clips, error reports and changes of root. The fixture
 * points the shared loader behind Res() at a fixture folder and collects error log lines; TearDown
 * puts both back, because loader and log sink outlive a test. Successful loads must leave that
 * list empty, while a failed load must add exactly one line unless it was asked to be quiet.
 * Comparing results by pointer shows whether the cache answered.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "engine/Log.h"
#include "engine/Resources.h"

using namespace engine;

namespace {

class ResourcesTest : public ::testing::Test {
protected:
    // A failed assertion in SetUp makes GoogleTest skip the test body, so no test runs against the
    // wrong root. The path is built by joining adjacent literals, so PELLORIA_TEST_DIR must expand
    // to a string literal.
    void SetUp() override {
        ASSERT_TRUE(Res().SetRoot(PELLORIA_TEST_DIR "/fixtures/res"));
        SetLogSink([this](LogLevel level, const std::string& line) {
            if (level == LogLevel::Error) errorLines.push_back(line);
        });
    }
    // The sink captures this, so it has to go before the fixture is destroyed; a later log line
    // would otherwise write into a dead vector.
    void TearDown() override {
        SetLogSink(nullptr);
        Res().SetRoot(Resources::DefaultRoot());
    }
    // Holds Error lines only; a warning would go unnoticed by these tests.
    std::vector<std::string> errorLines;
};

// Needs no root or sink, hence plain TEST without the fixture.
TEST(ResourcesNaturalOrder, DigitRunsCompareByValue) {
    struct Case {
        const char* a;
        const char* b;
        bool less;
    };
    // Digit runs compare as numbers: "x99y" precedes "x100" because 99 < 100 decides before the y
    // is reached, though plain text order would say the opposite. "skin_2" against itself must be
    // false, since std::sort requires a strict order.
    const Case cases[] = {
        {"a2", "a10", true},          {"a10", "a2", false},       {"skin_9", "skin_10", true},
        {"skin_10", "skin_9", false}, {"skin_2", "skin_2", false}, {"a", "a1", true},
        {"a1b", "a1c", true},         {"a01", "a2", true},         {"a007", "a7", true},  // equal values: by text
        {"b1", "a2", false},          {"x99y", "x100", true},      {"", "a", true},
    };
    for (auto& c : cases) EXPECT_EQ(NaturalLess(c.a, c.b), c.less) << c.a << " < " << c.b;

    // Plain string order would put skin_10 right after skin_1 and skin_21 before skin_9.
    std::vector<std::string> names{"skin_10", "skin_1", "skin_2", "skin_0", "skin_21", "skin_9"};
    std::sort(names.begin(), names.end(), [](auto& a, auto& b) { return NaturalLess(a, b); });
    EXPECT_EQ(names, (std::vector<std::string>{"skin_0", "skin_1", "skin_2", "skin_9", "skin_10", "skin_21"}));
}

TEST_F(ResourcesTest, AllSpritesOfAFolderComeInNaturalOrder) {
    auto r = Res().LoadAllSprites("Textures/Skin");
    ASSERT_TRUE(r.ok()) << r.error;
    std::vector<std::string> paths;
    for (auto& s : *r) paths.push_back(s->path);
    EXPECT_EQ(paths, (std::vector<std::string>{"Textures/Skin/skin_1", "Textures/Skin/skin_2", "Textures/Skin/skin_9",
                                               "Textures/Skin/skin_10"}));
    // Cached and shared with single loads.
    EXPECT_EQ(Res().LoadAllSprites("Textures/Skin/").value, r.value);
    // Index 2 is skin_9 in the order checked above. The comparison is between pointers, so a
    // second, equal copy of the sprite would fail.
    EXPECT_EQ(Res().LoadSprite("Textures/Skin/skin_9").value, (*r)[2]);
    EXPECT_TRUE(errorLines.empty());
}

TEST_F(ResourcesTest, SpriteSizesAndBorders) {
    struct Case {
        const char* path;
        Sprite::Kind kind;
        Vec2 size;
        // Left, bottom, right, top: the panel's 12, 10, 12, 14 means 10 at the bottom and 14 at
        // the top.
        float l, b, r, t;
    };
    // For "tall", one inch is 96 CSS pixels, which gives the height of 96; the width of 48 follows
    // from the proportions of the viewBox.
    const Case cases[] = {
        {"Textures/UI/panel", Sprite::Kind::Svg, {120, 80}, 12, 10, 12, 14},  // sidecar beats data-border
        {"Textures/UI/icon", Sprite::Kind::Svg, {48, 24}, 0, 0, 0, 0},        // viewBox only
        {"Textures/UI/tall", Sprite::Kind::Svg, {48, 96}, 4, 5, 6, 7},        // 1in high, width from viewBox
        {"Textures/UI/dot", Sprite::Kind::Png, {3, 2}, 0, 0, 0, 0},
        {"Textures/UI/dot.png", Sprite::Kind::Png, {3, 2}, 0, 0, 0, 0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto s = Res().LoadSprite(c.path);
        ASSERT_TRUE(s.ok()) << s.error;
        EXPECT_EQ(s->kind, c.kind);
        // Sizes may come out of unit and ratio arithmetic and get a tolerance; borders must match
        // exactly.
        EXPECT_NEAR(s->size.x, c.size.x, 1e-3f);
        EXPECT_NEAR(s->size.y, c.size.y, 1e-3f);
        EXPECT_EQ(s->borderLeft, c.l);
        EXPECT_EQ(s->borderBottom, c.b);
        EXPECT_EQ(s->borderRight, c.r);
        EXPECT_EQ(s->borderTop, c.t);
        EXPECT_FALSE(s->data.empty());
    }
    // The extension is dropped from the stored path, so both spellings of dot name one resource.
    EXPECT_EQ(Res().LoadSprite("Textures/UI/dot.png")->path, "Textures/UI/dot");
    EXPECT_TRUE(errorLines.empty());
}

TEST_F(ResourcesTest, TextsTemplatesAndClipsLoadByPathWithoutExtension) {
    auto text = Res().LoadText("Text/default");
    ASSERT_TRUE(text.ok()) << text.error;
    EXPECT_EQ(*text, "banner=on;rate=3\n");  // byte order mark dropped
    // Same pointer, not merely equal text: the second load comes from the cache.
    EXPECT_EQ(Res().LoadText("Text/default").value, text.value);

    auto csv = Res().LoadText("Level/LevelConfig");
    ASSERT_TRUE(csv.ok()) << csv.error;
    EXPECT_EQ(*csv, "level,balls\n1,10\n");

    auto tpl = Res().LoadTemplateJson("Prefabs/TtDialog");
    ASSERT_TRUE(tpl.ok()) << tpl.error;
    EXPECT_EQ((*tpl)["name"], "TtDialog");
    EXPECT_EQ(Res().LoadTemplateJson("Prefabs/TtDialog").value, tpl.value);

    // The game names its clips with the extension they had on the phone; a WAV of that name serves.
    for (const char* path : {"Sound/btn_click.mp3", "Sound/btn_click", "Sound/btn_click.wav"}) {
        auto clip = Res().LoadAudio(path);
        ASSERT_TRUE(clip.ok()) << path << ": " << clip.error;
        // Whichever spelling was asked for, the clip reports its path without extension.
        EXPECT_EQ(clip->path, "Sound/btn_click");
        EXPECT_NEAR(clip->LengthSeconds(), 0.5f, 1e-4f);
    }
    EXPECT_TRUE(Res().Exists("Text/default"));
    EXPECT_TRUE(Res().Exists("Textures/UI/panel", ResourceKind::Sprite));
    // The kind narrows the lookup: panel exists as a sprite, but no clip has that name.
    EXPECT_FALSE(Res().Exists("Textures/UI/panel", ResourceKind::Audio));
    EXPECT_FALSE(Res().Exists("Text/none"));
    // A path that steps out of the root is answered with false. Exists also stays quiet about
    // misses, as the empty error list below confirms.
    EXPECT_FALSE(Res().Exists("../resources/Text/default"));
    EXPECT_TRUE(errorLines.empty());
}

TEST_F(ResourcesTest, BadOrMissingResourcesGiveAnErrorAndOneLogLine) {
    struct Case {
        const char* name;
        // Reducing each load to its error text lets loaders with different result types share one
        // table.
        std::function<std::string()> load;  // returns the error text ("" = loaded)
        const char* path;                    // must appear in the error and the log line
        const char* why;
    };
    // Makes a loader for one path. The inner lambda copies only the pointer, which is enough
    // because string literals live for the whole program.
    auto text = [](const char* p) { return [p] { return Res().LoadText(p).error; }; };
    const Case cases[] = {
        {"missing text", text("Text/none"), "Text/none", "not found"},
        {"parent step", text("../fixtures/res/Text/default"), "../fixtures/res/Text/default", ".."},
        {"parent step inside", text("Text/../Text/default"), "Text/../Text/default", ".."},
        {"absolute", text("/etc/hostname"), "/etc/hostname", "absolute"},
        {"backslash", text("Text\\default"), "Text\\default", "backslash"},
        {"empty", text(""), "''", "empty"},
        {"missing sprite", [] { return Res().LoadSprite("Textures/UI/none").error; }, "Textures/UI/none", ".svg"},
        {"sprite without size", [] { return Res().LoadSprite("Textures/UI/nosize").error; }, "Textures/UI/nosize",
         "viewBox"},
        {"not a sprite", [] { return Res().LoadSprite("Textures/Skin/readme.json").error; },
         "Textures/Skin/readme.json", "neither"},
        {"missing folder", [] { return Res().LoadAllSprites("Textures/None").error; }, "Textures/None", "folder"},
        {"folder outside", [] { return Res().LoadAllSprites("..").error; }, "'..'", ".."},
        {"template syntax", [] { return Res().LoadTemplateJson("Prefabs/TtBadSyntax").error; },
         "Prefabs/TtBadSyntax", "line 3"},
        {"missing clip", [] { return Res().LoadAudio("Sound/none.mp3").error; }, "Sound/none.mp3", "not found"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        errorLines.clear();
        std::string error = c.load();
        // A load that wrongly succeeds returns "", in which the path cannot be found, so the case
        // fails here. For the empty path the table expects the quotes '' instead.
        EXPECT_NE(error.find(c.path), std::string::npos) << error;
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
        ASSERT_EQ(errorLines.size(), 1u);
        EXPECT_NE(errorLines[0].find(c.path), std::string::npos) << errorLines[0];
    }
    // Quiet loads leave the reporting to the caller.
    errorLines.clear();
    EXPECT_FALSE(Res().LoadSprite("Textures/UI/none", LogErrors::No).ok());
    EXPECT_TRUE(errorLines.empty());
}

TEST_F(ResourcesTest, SetRootDropsCachesAndRejectsMissingFolders) {
    auto before = Res().LoadText("Text/default").value;
    ASSERT_TRUE(before);
    // A rejected root counts as one logged error and must leave the current root in use.
    EXPECT_FALSE(Res().SetRoot(PELLORIA_TEST_DIR "/fixtures/no-such-folder"));
    EXPECT_EQ(errorLines.size(), 1u);
    EXPECT_EQ(Res().LoadText("Text/default").value, before);  // old root and cache kept
    // Setting the same folder again still empties the caches, so the next load builds a new
    // object.
    ASSERT_TRUE(Res().SetRoot(PELLORIA_TEST_DIR "/fixtures/res"));
    auto after = Res().LoadText("Text/default").value;
    ASSERT_TRUE(after);
    // The old text is still held through before, so its address cannot be reused and different
    // pointers do prove a fresh load.
    EXPECT_NE(after, before);
    EXPECT_EQ(*after, *before);
}

}  // namespace
