// Every sprite must be drawable by the game's SVG path (SDL2_image / nanosvg), which silently
// skips what it does not understand; these checks catch files that would come out blank, wrong
// or untintable.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Root for every path in these tests, taken from a compile-time macro. Failure messages show names
// relative to it through Rel.
const fs::path kTextures = fs::path(PELLORIA_SOURCE_RESOURCES) / "Textures";

// Directory iteration has no defined order, so the list is sorted to keep failures in the same
// order from run to run. The extension match is exact: a file ending in ".SVG" would not be
// collected.
std::vector<fs::path> AllSvgs() {
    std::vector<fs::path> out;
    for (const auto& e : fs::recursive_directory_iterator(kTextures))
        if (e.is_regular_file() && e.path().extension() == ".svg") out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

// A file that cannot be opened gives an empty string rather than an error; the viewBox check in
// the caller then fails on it.
std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Rasterises at the requested box and returns an RGBA32 copy (or null).
SDL_Surface* Rasterise(const fs::path& p, int w, int h) {
    SDL_RWops* rw = SDL_RWFromFile(p.string().c_str(), "rb");
    if (!rw) return nullptr;
    // The loader keeps the aspect ratio and scales to fit inside w by h, so the surface may be
    // smaller than the box on one side: a 100 x 50 drawing in a 64 x 64 box comes out 64 x 32. It
    // leaves the stream open, hence the explicit close after it.
    SDL_Surface* raw = IMG_LoadSizedSVG_RW(rw, w, h);
    SDL_RWclose(rw);
    if (!raw) return nullptr;
    // RGBA32 names a byte order, not a packed integer, so memory holds R, G, B, A on any
    // endianness, which At relies on. The conversion makes a new surface: the raw one is freed
    // here and the caller must free the result.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    return rgba;
}

struct Px {
    Uint8 r, g, b, a;
};

// Valid only for 4-byte RGBA32 surfaces such as Rasterise returns. Rows are stepped by pitch,
// since they may be padded beyond w * 4 bytes. There is no bounds check, so callers must keep x
// and y inside the surface.
Px At(SDL_Surface* s, int x, int y) {
    const Uint8* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
    return {p[0], p[1], p[2], p[3]};
}

// Any alpha above zero counts, so even a faint antialiased edge makes a sprite non-blank.
int OpaqueCount(SDL_Surface* s) {
    int n = 0;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) n += At(s, x, y).a > 0;
    return n;
}

std::string Rel(const fs::path& p) { return fs::relative(p, kTextures).generic_string(); }

}  // namespace

TEST(Art, EverySpriteRasterisesToVisiblePixelsAtSmallAndLargeSizes) {
    const auto files = AllSvgs();
    ASSERT_FALSE(files.empty()) << "no sprites under " << kTextures;
    for (const auto& f : files) {
        for (int size : {64, 256}) {
            SDL_Surface* s = Rasterise(f, size, size);
            ASSERT_NE(s, nullptr) << Rel(f) << " at " << size << ": " << SDL_GetError();
            EXPECT_GT(s->w, 0) << Rel(f);
            EXPECT_GT(s->h, 0) << Rel(f);
            // The extra pixel leaves room for a scaled side being rounded up.
            EXPECT_LE(std::max(s->w, s->h), size + 1) << Rel(f) << " does not fit its box";
            EXPECT_GT(OpaqueCount(s), 0) << Rel(f) << " is blank at " << size;
            SDL_FreeSurface(s);
        }
    }
}

// nanosvg drops these without a word (and draws objectBoundingBox gradients as a flat colour),
// so a file using them would look different in the game than in an editor.
TEST(Art, SpritesUseOnlyWhatTheRasteriserDraws) {
    // These are plain substring searches over the whole file, so a match inside an XML comment
    // fails too. The leading space in entries such as " style=" ties them to the start of an
    // attribute name.
    const std::vector<std::string> banned = {"<text",  "<tspan", "<filter", "<mask",          "<clipPath",
                                             "<style", "<use",   "<image",  "<pattern",       "<symbol",
                                             "<marker", "<foreignObject", " style=", " class=", " filter=",
                                             " mask=", " clip-path="};
    // Group 2 holds the tag's attributes and may span several lines, because [^>] also matches
    // newlines. Closing tags do not match, as "<" is followed by "/" there.
    const std::regex gradient("<(linear|radial)Gradient([^>]*)>");
    const std::regex ref("url\\(#([A-Za-z0-9_-]+)\\)");
    // The leading space keeps longer attribute names that merely end in "id" from matching.
    const std::regex id(" id=\"([A-Za-z0-9_-]+)\"");
    for (const auto& f : AllSvgs()) {
        // The regex iterators below point into this string, so it has to be a named variable that
        // outlives the loops.
        const std::string text = ReadText(f);
        EXPECT_NE(text.find("viewBox=\""), std::string::npos) << Rel(f) << " has no viewBox";
        for (const auto& b : banned) EXPECT_EQ(text.find(b), std::string::npos) << Rel(f) << " uses " << b;
        for (auto it = std::sregex_iterator(text.begin(), text.end(), gradient); it != std::sregex_iterator(); ++it)
            EXPECT_NE((*it)[2].str().find("gradientUnits=\"userSpaceOnUse\""), std::string::npos)
                << Rel(f) << ": gradient without userSpaceOnUse: " << (*it)[0].str();
        // All ids are gathered before any reference is checked, so a url(#...) may come ahead of
        // its definition in the file.
        std::set<std::string> ids;
        for (auto it = std::sregex_iterator(text.begin(), text.end(), id); it != std::sregex_iterator(); ++it)
            ids.insert((*it)[1].str());
        for (auto it = std::sregex_iterator(text.begin(), text.end(), ref); it != std::sregex_iterator(); ++it)
            EXPECT_TRUE(ids.count((*it)[1].str())) << Rel(f) << " refers to missing #" << (*it)[1].str();
    }
}

// Skin N is the N-th sprite of "Textures/Skin" in natural order, and a ball is round and fills
// its box: transparent corners, opaque centre and rim.
TEST(Art, SkinFolderHoldsThirtyNineRoundBalls) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(kTextures / "Skin")) names.insert(e.path().filename().string());
    std::set<std::string> expected;
    for (int i = 0; i < 39; ++i) expected.insert("skin_" + std::to_string(i) + ".svg");
    // Comparing whole sets catches a gap, a stray extra file and a zero-padded name like
    // skin_07.svg alike.
    EXPECT_EQ(names, expected);

    for (int i = 0; i < 39; ++i) {
        const fs::path f = kTextures / "Skin" / ("skin_" + std::to_string(i) + ".svg");
        SDL_Surface* s = Rasterise(f, 128, 128);
        ASSERT_NE(s, nullptr) << f;
        // The sample points below are fixed for a 128 x 128 surface; a drawing that is not square
        // would come out shorter on one side and put them out of range.
        ASSERT_EQ(s->w, 128);
        ASSERT_EQ(s->h, 128);
        EXPECT_GT(At(s, 64, 64).a, 0) << "skin " << i << " centre";
        for (auto [x, y] : {std::pair{1, 1}, {126, 1}, {1, 126}, {126, 126}})
            EXPECT_EQ(At(s, x, y).a, 0) << "skin " << i << " corner " << x << "," << y;
        for (int k = 0; k < 8; ++k) {
            // Eight points 45 degrees apart at radius 58 around (64, 64): k = 0 gives (122, 64), k
            // = 1 gives (105, 105). The ball must therefore reach at least 58 of the 64 pixels to
            // the edge, and be more than half opaque there.
            const double a = k * M_PI / 4;
            const int x = int(64 + 58 * std::cos(a)), y = int(64 + 58 * std::sin(a));
            EXPECT_GT(At(s, x, y).a, 128) << "skin " << i << " rim at " << x << "," << y;
        }
        SDL_FreeSurface(s);
    }
}

// Brick bases are tinted by value colour, so they must carry no hue of their own.
TEST(Art, BrickBasesAreGreyscaleSoTheyTintCleanly) {
    int bases = 0;
    for (const auto& e : fs::directory_iterator(kTextures / "Bricks")) {
        const std::string name = e.path().filename().string();
        // Icons are left out of the greyscale rule and of the count, so they may carry colour.
        if (e.path().extension() != ".svg" || name.find("_icon") != std::string::npos) continue;
        ++bases;
        SDL_Surface* s = Rasterise(e.path(), 64, 64);
        ASSERT_NE(s, nullptr) << name;
        int coloured = 0;
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w; ++x) {
                Px p = At(s, x, y);
                // The colour stored under a fully transparent pixel is never seen, so it is not
                // judged.
                if (p.a == 0) continue;
                const int hi = std::max({p.r, p.g, p.b}), lo = std::min({p.r, p.g, p.b});
                // A spread of up to 3 between channels passes as rounding: (200, 198, 201) is
                // grey, (200, 196, 200) counts as coloured.
                coloured += hi - lo > 3;
            }
        EXPECT_EQ(coloured, 0) << name << " has coloured pixels";
        SDL_FreeSurface(s);
    }
    // Also keeps the loop from passing on an empty folder. Adding or removing a base sprite means
    // changing this number.
    EXPECT_EQ(bases, 11) << "one base sprite per brick template";
}

// The sprites the templates name; renaming one breaks a template silently at run time.
TEST(Art, SpritesNamedByTheTemplatesExist) {
    // Only presence is checked here, and extra files are ignored. Paths are relative to the
    // texture root, and case matters on a case-sensitive file system.
    const std::vector<std::string> required = {
        "Bricks/brick_square.svg", "Bricks/brick_tri_bl.svg", "Bricks/brick_tri_br.svg", "Bricks/brick_tri_tr.svg",
        "Bricks/brick_tri_tl.svg", "Bricks/brick_bomb.svg", "Bricks/brick_row.svg", "Bricks/brick_column.svg",
        "Bricks/brick_cross.svg", "Bricks/brick_circle.svg", "Bricks/brick_diamond.svg",
        "Bricks/brick_bomb_icon.svg", "Bricks/brick_row_icon.svg", "Bricks/brick_column_icon.svg",
        "Bricks/brick_cross_icon.svg",
        "Items/item_add_ball.svg", "Items/item_coin.svg", "Items/item_double_life.svg", "Items/item_faker.svg",
        "Items/item_shuffle.svg", "Items/item_row_laser.svg", "Items/item_column_laser.svg",
        "Items/item_cross_laser.svg", "Items/item_life_marker.svg",
        "Effects/beam_horizontal.svg", "Effects/beam_vertical.svg", "Effects/blast_ring.svg",
        "Effects/blast_row.svg", "Effects/blast_column.svg", "Effects/particle_soft.svg", "Effects/spark.svg",
        "UI/panel.svg", "UI/ribbon.svg", "UI/btn_green.svg", "UI/btn_orange.svg", "UI/btn_blue.svg",
        "UI/btn_grey.svg", "UI/btn_circle.svg", "UI/icon_coin.svg", "UI/icon_star.svg", "UI/icon_star_empty.svg",
        "UI/icon_lock.svg", "UI/icon_pause.svg", "UI/icon_play.svg", "UI/icon_back.svg", "UI/icon_close.svg",
        "UI/icon_settings.svg", "UI/icon_sound_on.svg", "UI/icon_sound_off.svg", "UI/icon_music_on.svg",
        "UI/icon_music_off.svg", "UI/icon_video.svg", "UI/icon_gift.svg", "UI/icon_home.svg", "UI/icon_retry.svg",
        "UI/icon_next.svg", "UI/icon_trophy.svg", "UI/icon_ball.svg", "UI/icon_question.svg", "UI/icon_hand.svg",
        "UI/prop_halve.svg", "UI/prop_break_row.svg", "UI/prop_plus50.svg", "UI/prop_extra_life.svg",
        "UI/level_node_locked.svg", "UI/level_node_open.svg", "UI/level_node_done.svg", "UI/path_dot.svg",
        "UI/path_arrow_down.svg", "UI/star_bar_frame.svg", "UI/star_bar_fill.svg", "UI/ring.svg", "UI/check.svg",
        "UI/bg_screen.svg"};
    for (const auto& r : required) EXPECT_TRUE(fs::is_regular_file(kTextures / r)) << r;
}

// Panels and pills are 9-sliced: between the corner zones each row must be one colour, or the
// stretched middle would smear a detail.
TEST(Art, NineSliceMiddlesAreUniformAlongTheirRows) {
    // The w by h box should match the drawing's proportions. The middle runs from left up to but
    // not including right: for a 320 wide button, 64 to 255, leaving 64 pixels at each end.
    struct Case {
        const char* file;
        int w, h, left, right;
    };
    const Case cases[] = {{"UI/panel.svg", 256, 256, 40, 216},       {"UI/panel_inset.svg", 256, 256, 40, 216},
                          {"UI/btn_green.svg", 320, 128, 64, 256},   {"UI/btn_orange.svg", 320, 128, 64, 256},
                          {"UI/btn_blue.svg", 320, 128, 64, 256},    {"UI/btn_grey.svg", 320, 128, 64, 256},
                          {"UI/star_bar_frame.svg", 512, 64, 40, 472}, {"UI/star_bar_fill.svg", 512, 64, 40, 472}};
    for (const auto& c : cases) {
        SDL_Surface* s = Rasterise(kTextures / c.file, c.w, c.h);
        ASSERT_NE(s, nullptr) << c.file;
        ASSERT_EQ(s->w, c.w) << c.file;
        int bad = 0;
        for (int y = 0; y < s->h; ++y) {
            // Each row has its own reference pixel, so vertical gradients pass. Comparing with the
            // row's first pixel instead of the neighbour catches slow drift: a channel rising by 1
            // every 10 pixels is counted once it is 3 away.
            const Px ref = At(s, c.left, y);
            for (int x = c.left; x < c.right; ++x) {
                const Px p = At(s, x, y);
                bad += std::abs(p.r - ref.r) > 2 || std::abs(p.g - ref.g) > 2 || std::abs(p.b - ref.b) > 2 ||
                       std::abs(p.a - ref.a) > 2;
            }
        }
        EXPECT_EQ(bad, 0) << c.file;
        SDL_FreeSurface(s);
    }
}
