/*
 * Builds small scenes under an engine's scene root, draws them into an offscreen 720 x 1280 target
 * and checks the captured pixels, mostly as single probes or as the bounding box of whatever is
 * not black. The fixture owns the engine and the renderer, and its helpers turn centre-origin
 * canvas positions into pixel positions, so the geometry of a scene can be compared directly with
 * the probes. The usual order is to add nodes, set component fields, capture a frame and then read
 * it; a field changed after a capture shows only in the next one. Text parsing, canvas scaling and
 * window input are tested without the fixture, each with what it needs.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/CanvasScaler.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/LineRenderer.h"
#include "engine/ParticleBurst.h"
#include "engine/RectMask.h"
#include "engine/Renderer.h"
#include "engine/SpriteRenderer.h"
#include "engine/Template.h"
#include "engine/Text.h"
#include "engine/Window.h"
#include "../common/SvgSprite.h"

using namespace engine;
using testing_support::SvgSprite;

namespace {

// Screenshots land here so they can be looked at after a run.
std::string ShotPath(const std::string& name) {
    // An unset variable and an empty one both fall back to the test framework's temporary
    // directory. The directory is not created here.
    const char* dir = std::getenv("PELLORIA_RENDER_SHOTS");
    std::filesystem::path base = dir && *dir ? dir : ::testing::TempDir();
    return (base / ("render_" + name + ".png")).string();
}


// Channels are ints rather than bytes, so a failure message prints them as numbers instead of
// characters.
struct Rgb {
    int r, g, b;
};
// Drops alpha; the checks look only at the colour that ended up in the frame.
Rgb At(const PixelBuffer& px, int x, int y) {
    uint32_t p = px.At(x, y);
    return {PixelBuffer::R(p), PixelBuffer::G(p), PixelBuffer::B(p)};
}
// The colour tests leave a gap between them: a half-covered red pixel such as (128, 0, 0) is
// neither red nor black. Probes therefore have to sit well inside or well outside a shape, not on
// its anti-aliased edge.
bool IsRed(Rgb c) { return c.r > 200 && c.g < 60 && c.b < 60; }
bool IsBlack(Rgb c) { return c.r < 8 && c.g < 8 && c.b < 8; }
bool IsWhite(Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; }

// Bounding box of non-black pixels, in pixels; w < 0 when there are none.
struct Box {
    // Starts inside out, so the first ink pixel sets all four sides through min and max. The sides
    // are inclusive, which makes the width x1 - x0 + 1.
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    // Testing one side is enough, because InkBox moves all four together and a found pixel has x
    // of at least 0.
    bool Empty() const { return x1 < 0; }
};
// Scans the whole frame, so anything else a test has left in the scene widens the box. Tests that
// measure one object keep the rest of the scene empty.
Box InkBox(const PixelBuffer& px) {
    Box b;
    for (int y = 0; y < px.height; ++y)
        for (int x = 0; x < px.width; ++x)
            if (!IsBlack(At(px, x, y))) {
                b.x0 = std::min(b.x0, x), b.y0 = std::min(b.y0, y);
                b.x1 = std::max(b.x1, x), b.y1 = std::max(b.y1, y);
            }
    return b;
}

// The test framework builds a new fixture for each test, so nodes and renderer settings do not
// carry over from one to the next.
class Render : public ::testing::Test {
protected:
    void SetUp() override {
        renderer = Renderer::CreateOffscreen(720, 1280);
        // A fatal failure here keeps the test body from running, so the bodies can use the
        // renderer without checking it.
        ASSERT_TRUE(renderer);
    }
    // Canvas (origin centre, y up) to pixel on the 720 x 1280 output.
    static int PX(float x) { return int(360 + x); }
    // Rows count downwards, so y is subtracted: PY(120) is row 520 and PY(640) is row 0.
    static int PY(float y) { return int(640 - y); }

    // The position is relative to the parent, so a child at (-30, 0) under a node at (-100, 100)
    // is centred on (-130, 100).
    Node* Add(Node* parent, const std::string& name, Vec2 pos, Vec2 size) {
        Node* n = parent->CreateChild(name);
        n->SetAnchoredPosition(pos);
        n->SetSize(size);
        return n;
    }
    // Returns the component, not the node; callers reach the node through node() to move, hide or
    // destroy it.
    Image* AddImage(Node* parent, const std::string& name, Vec2 pos, Vec2 size, Color c) {
        auto* im = Add(parent, name, pos, size)->AddComponent<Image>();
        im->color = c;
        return im;
    }

    // Declared before the renderer because members are destroyed in reverse order: the renderer
    // goes first, while the engine still exists.
    Engine eng;
    std::unique_ptr<Renderer> renderer;
};

// A component that also implements the alpha group interface with a fixed value. It has nothing to
// draw itself, so its effect can be seen only on images below its node.
struct HalfAlpha : Component, AlphaGroup {
    float GroupAlpha() const override { return 0.5f; }
};

}  // namespace

TEST_F(Render, QuadsDrawInSiblingOrderAndSkipHiddenOnes) {
    Node* root = eng.SceneRoot();
    Image* red = AddImage(root, "Red", {-100, 100}, {100, 100}, {1, 0, 0, 1});
    AddImage(root, "Blue", {-50, 100}, {100, 100}, {0, 0, 1, 1});              // covers the red one's right half
    AddImage(red->node(), "Green", {-30, 0}, {20, 20}, {0, 1, 0, 1});           // child: drawn after its parent
    AddImage(root, "Hidden", {200, -200}, {50, 50}, {1, 1, 1, 1})->node()->SetActive(false);
    AddImage(root, "Disabled", {-200, -200}, {50, 50}, {1, 1, 1, 1})->SetEnabled(false);
    Node* faded = Add(root, "Faded", {0, -400}, {100, 100});
    faded->AddComponent<HalfAlpha>();
    AddImage(faded, "White", {0, 0}, {100, 100}, {1, 1, 1, 1});
    Image* gone = AddImage(root, "Destroyed", {200, 300}, {50, 50}, {1, 1, 1, 1});
    Node::Destroy(gone->node());  // shown no more, though it lives until the end of the frame

    PixelBuffer px = renderer->CaptureFrame();
    ASSERT_EQ(px.width, 720);
    // Red spans x from -150 to -50 and the blue one starts at -100, so this point is red alone. It
    // also lies above the green child, which ends at y = 110.
    EXPECT_TRUE(IsRed(At(px, PX(-140), PY(120))));
    EXPECT_TRUE(IsBlack(At(px, PX(-160), PY(100))));
    // Both squares cover x = -60, so the colour here tells which was drawn last.
    Rgb over = At(px, PX(-60), PY(100));
    EXPECT_TRUE(over.b > 200 && over.r < 30) << over.r << "," << over.g << "," << over.b;
    Rgb child = At(px, PX(-130), PY(100));
    EXPECT_TRUE(child.g > 200 && child.r < 30);
    EXPECT_TRUE(IsBlack(At(px, PX(200), PY(-200))));
    EXPECT_TRUE(IsBlack(At(px, PX(-200), PY(-200))));
    EXPECT_TRUE(IsBlack(At(px, PX(200), PY(300))));
    // White at group alpha 0.5 over black gives about 255 * 0.5 = 128. The image's own alpha is 1,
    // so the dimming can come only from the parent's component.
    Rgb half = At(px, PX(0), PY(-400));
    EXPECT_NEAR(half.r, 128, 3);
    EXPECT_TRUE(renderer->Screenshot(ShotPath("quads")));
}

// A square of side 100 turned by 45 degrees reaches 50 * sqrt(2), about 70.7, along each axis and
// covers the points where |x| + |y| is below that. So (62, 0) is inside, while (45, 45), with a
// sum of 90, is outside.
TEST_F(Render, RotatedQuadCoversTheDiamond) {
    Image* im = AddImage(eng.SceneRoot(), "Rot", {0, 0}, {100, 100}, {1, 0, 0, 1});
    im->node()->SetLocalRotation(45);
    PixelBuffer px = renderer->CaptureFrame();
    EXPECT_TRUE(IsRed(At(px, PX(62), PY(0))));   // beyond the unrotated half-width, inside the diamond
    EXPECT_TRUE(IsRed(At(px, PX(0), PY(62))));
    EXPECT_TRUE(IsBlack(At(px, PX(45), PY(45))));  // the unrotated corner

    // A sprite with a red left half, a blue right half and a green top band, turned a quarter
    // counter-clockwise: its right side points up and its top points left, unless flipped or mirrored.
    struct Case {
        bool flipX, flipY;
        Vec2 scale;
        bool blueUp, greenLeft;
    };
    // A flip and a negative scale on the same axis cancel out: flipX with scale x = -1 gives the
    // same picture as neither. Mirroring x moves only blue and red, mirroring y only the green
    // band.
    const Case cases[] = {
        {false, false, {1, 1}, true, true},   {true, false, {1, 1}, false, true},
        {false, false, {-1, 1}, false, true}, {true, false, {-1, 1}, true, true},
        {false, false, {1, -1}, true, false}, {false, true, {1, 1}, true, false},
    };
    // The node has no size of its own; the sprite is drawn at the component's size. It covers y
    // from 240 to 360, clear of the diamond still in the scene, which ends near y = 71.
    auto* sr = Add(eng.SceneRoot(), "Halves", {0, 300}, {0, 0})->AddComponent<SpriteRenderer>();
    sr->sprite = SvgSprite(R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64">
        <rect width="32" height="64" fill="#ff0000"/><rect x="32" width="32" height="64" fill="#0000ff"/>
        <rect width="64" height="16" fill="#00ff00"/></svg>)",
                           {64, 64});
    sr->size = {120, 120};
    // A quarter turn counter-clockwise takes local (x, y) to (-y, x). The blue half's local point
    // (40, 0) lands 40 above the centre, at y = 340.
    sr->node()->SetLocalRotation(90);
    auto isBlue = [](Rgb c) { return c.b > 200 && c.r < 40 && c.g < 40; };
    auto isGreen = [](Rgb c) { return c.g > 200 && c.r < 40 && c.b < 40; };
    for (const Case& c : cases) {
        sr->flipX = c.flipX;
        sr->flipY = c.flipY;
        sr->node()->SetLocalScale(c.scale);
        px = renderer->CaptureFrame();
        // Names the case in failure messages, since the same checks run for each row of the table.
        std::string what = std::to_string(c.flipX) + std::to_string(c.flipY) + " scale " +
                           std::to_string(c.scale.x) + "," + std::to_string(c.scale.y);
        EXPECT_EQ(isBlue(At(px, PX(0), PY(340))), c.blueUp) << what;
        EXPECT_EQ(IsRed(At(px, PX(0), PY(260))), c.blueUp) << what;
        // The green band is 16 of 64 rows, so 30 of 120 units: local y from 30 to 60, which the
        // turn moves to x from -60 to -30. The probe at -45 is in its middle.
        EXPECT_EQ(isGreen(At(px, PX(-45), PY(320))), c.greenLeft) << what;
        EXPECT_EQ(isGreen(At(px, PX(45), PY(320))), !c.greenLeft) << what;
        // The sprite ends 60 above its centre, so 70 must be empty for every flip and scale; ink
        // here would mean the quad had moved or grown.
        EXPECT_TRUE(IsBlack(At(px, PX(0), PY(300 + 70)))) << what;
    }
}

TEST_F(Render, FillsCoverOnlyTheirPart) {
    struct Case {
        FillMethod method;
        // The meaning depends on the method. Radial fills start at 0 bottom, 1 right, 2 top or 3
        // left; horizontal ones at 0 left or 1 right; vertical ones at 0 bottom or 1 top.
        int origin;
        bool clockwise;
        // Share of the full turn or of the full side. 0.75 clockwise from the top passes right,
        // bottom and left, leaving only the top-left quadrant empty.
        float amount;
        bool quadrant[4];  // filled: top-left, top-right, bottom-left, bottom-right
    };
    const Case cases[] = {
        {FillMethod::Radial360, 2, true, 0.25f, {false, true, false, false}},    // from 12 o'clock to 3
        {FillMethod::Radial360, 2, false, 0.25f, {true, false, false, false}},
        {FillMethod::Radial360, 0, true, 0.25f, {false, false, true, false}},    // from 6 towards 9
        {FillMethod::Radial360, 1, false, 0.25f, {false, true, false, false}},
        {FillMethod::Radial360, 3, true, 0.5f, {true, true, false, false}},
        {FillMethod::Radial360, 2, true, 0.75f, {false, true, true, true}},
        {FillMethod::Horizontal, 0, true, 0.5f, {true, false, true, false}},
        {FillMethod::Horizontal, 1, true, 0.5f, {false, true, false, true}},
        {FillMethod::Vertical, 0, true, 0.5f, {false, false, true, true}},
        {FillMethod::Vertical, 1, true, 0.5f, {true, true, false, false}},
        {FillMethod::Radial360, 2, true, 0.0f, {false, false, false, false}},
    };
    Image* im = AddImage(eng.SceneRoot(), "Ring", {0, 0}, {200, 200}, {1, 1, 1, 1});
    im->type = Image::Type::Filled;
    // Same order as the quadrant flags. Each probe is on a diagonal, 45 degrees away from the axes
    // on which the tested radial fills begin and end, so edge blending cannot reach it.
    const Vec2 probes[4] = {{-50, 50}, {50, 50}, {-50, -50}, {50, -50}};
    int n = 0;
    for (const Case& c : cases) {
        im->fillMethod = c.method;
        im->fillOrigin = c.origin;
        im->fillClockwise = c.clockwise;
        // All four fill fields are set for each case, since one image is reused and would
        // otherwise keep values from the row before.
        im->fillAmount = c.amount;
        PixelBuffer px = renderer->CaptureFrame();
        for (int q = 0; q < 4; ++q)
            EXPECT_EQ(IsWhite(At(px, PX(probes[q].x), PY(probes[q].y))), c.quadrant[q])
                << "case " << n << " quadrant " << q;
        if (n == 0) renderer->Screenshot(ShotPath("radial_quarter"));
        ++n;
    }
    // The same fill through a sprite keeps the sprite's colours.
    im->sprite = SvgSprite(R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64">
        <rect width="64" height="64" fill="#ff0000"/></svg>)", {64, 64});
    im->fillMethod = FillMethod::Radial360;
    im->fillOrigin = 2;
    im->fillClockwise = true;
    im->fillAmount = 0.25f;
    // The image's tint is still white, so red at the filled probe has to come from the sprite.
    PixelBuffer px = renderer->CaptureFrame();
    EXPECT_TRUE(IsRed(At(px, PX(50), PY(50))));
    EXPECT_TRUE(IsBlack(At(px, PX(-50), PY(50))));
}

TEST_F(Render, RectMaskClipsChildrenAndAnswersHits) {
    // The outer mask shows x and y from -100 to 100.
    Node* mask = Add(eng.SceneRoot(), "Mask", {0, 0}, {200, 200});
    RectMask* rm = mask->AddComponent<RectMask>();
    AddImage(mask, "Outside", {300, 0}, {100, 100}, {1, 0, 0, 1});
    Image* across = AddImage(mask, "Across", {100, 0}, {100, 100}, {1, 0, 0, 1});  // spans the right edge
    // Spans x from -200 to 100, so it sticks out of the outer mask on the left. A nested mask must
    // narrow the visible area and not replace it.
    Node* inner = Add(mask, "Inner", {-50, 0}, {300, 40});                         // nested mask, wider
    inner->AddComponent<RectMask>();
    AddImage(inner, "Deep", {-80, 0}, {200, 20}, {0, 0, 1, 1});                     // reaches past both masks

    PixelBuffer px = renderer->CaptureFrame();
    EXPECT_TRUE(IsBlack(At(px, PX(300), PY(0))));
    EXPECT_TRUE(IsRed(At(px, PX(80), PY(30))));
    EXPECT_TRUE(IsBlack(At(px, PX(120), PY(30))));
    // The blue bar runs from x = -230 to -30. At -90 it is inside both masks and has to show.
    EXPECT_TRUE(At(px, PX(-90), PY(0)).b > 200);
    EXPECT_TRUE(IsBlack(At(px, PX(-110), PY(0))));  // inside the inner mask, outside the outer one

    EXPECT_TRUE(rm->Contains({99, 99}));
    EXPECT_FALSE(rm->Contains({101, 0}));
    // Both points are on the image, which covers x from 50 to 150. Only the mask's edge at 100
    // separates them, so a hit test has to ask the mask as well as the rect.
    EXPECT_TRUE(RectMask::PointVisible(across->node(), {80, 0}));
    EXPECT_FALSE(RectMask::PointVisible(across->node(), {120, 0}));
    // A later sibling outside any mask draws again.
    AddImage(eng.SceneRoot(), "After", {300, 300}, {20, 20}, {1, 0, 0, 1});
    // Guards against a clip that stays set after the masked subtree: this square is outside the
    // mask and would vanish.
    px = renderer->CaptureFrame();
    EXPECT_TRUE(IsRed(At(px, PX(300), PY(300))));
}

TEST_F(Render, SvgSpritesRasteriseSmoothlyAndNineSlicesHaveNoSeams) {
    SpritePtr dot = SvgSprite(R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">
        <circle cx="32" cy="32" r="30" fill="#ff0000"/></svg>)", {64, 64});
    // The circle's radius is 30 of 64, so about 94 of 200 units. The rect's corner stays empty
    // although the quad covers it.
    Image* im = AddImage(eng.SceneRoot(), "Dot", {-150, 300}, {200, 200}, {1, 1, 1, 1});
    im->sprite = dot;
    // A rounded panel stretched wide: borders keep their size, the middle stretches.
    SpritePtr panel = SvgSprite(R"(<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48">
        <rect x="0" y="0" width="48" height="48" rx="16" fill="#ff0000"/></svg>)", {48, 48}, 16);
    Image* sl = AddImage(eng.SceneRoot(), "Panel", {0, -100}, {500, 120}, {1, 1, 1, 1});
    sl->sprite = panel;
    sl->type = Image::Type::Sliced;
    auto* sr = Add(eng.SceneRoot(), "Ball", {200, 300}, {0, 0})->AddComponent<SpriteRenderer>();
    sr->sprite = dot;
    sr->size = {80, 80};

    PixelBuffer px = renderer->CaptureFrame();
    EXPECT_TRUE(IsRed(At(px, PX(-150), PY(300))));
    EXPECT_TRUE(IsBlack(At(px, PX(-150 - 98), PY(300 + 98))));  // the corner outside the circle
    // Anti-aliased rim: some pixels along the edge are partly covered.
    int partial = 0;
    // Walks from the centre to the right past the rim at about 94. Pixels inside are full red and
    // those outside black, so a value in between can come only from smoothing.
    for (int x = PX(-150); x < PX(-150) + 110; ++x) {
        Rgb c = At(px, x, PY(300));
        if (c.r > 20 && c.r < 235) ++partial;
    }
    EXPECT_GE(partial, 1);
    EXPECT_TRUE(IsRed(At(px, PX(200), PY(300))));
    EXPECT_TRUE(IsBlack(At(px, PX(245), PY(300))));

    // Every pixel across the panel's middle row and down its middle column is red: no gaps at slices.
    for (int x = PX(-250) + 2; x <= PX(250) - 3; ++x)
        ASSERT_TRUE(IsRed(At(px, x, PY(-100)))) << "gap at x=" << x;
    for (int y = PY(-100 + 60) + 2; y <= PY(-100 - 60) - 3; ++y)
        ASSERT_TRUE(IsRed(At(px, PX(0), y))) << "gap at y=" << y;
    // Corners stay round at their natural size: the very corner is empty, 16 units in it is filled.
    EXPECT_TRUE(IsBlack(At(px, PX(-250) + 1, PY(-40) + 1)));
    // This is the centre of the corner's arc, filled at natural size. Were the whole picture
    // stretched to 500 x 120, the corner would become about 167 x 40 and this point would fall
    // outside its curve.
    EXPECT_TRUE(IsRed(At(px, PX(-250) + 16, PY(-40) + 16)));
    renderer->Screenshot(ShotPath("sprites"));
}

TEST_F(Render, PngDecodesOnceAndSvgRasterisesPerSize) {
    // A 4 x 4 PNG: left half green, right half blue.
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_TRUE(src);
    // Columns 0 and 1 are the left half, 2 and 3 the right; an SDL_Rect holds x, y, width and
    // height.
    SDL_Rect left{0, 0, 2, 4}, right{2, 0, 2, 4};
    SDL_FillRect(src, &left, 0xFF00FF00u);
    SDL_FillRect(src, &right, 0xFF0000FFu);
    std::string file = ShotPath("tiny_source");
    // Saving returns 0 on success. The surface is freed only afterwards, because the save reads
    // its pixels.
    ASSERT_EQ(IMG_SavePNG(src, file.c_str()), 0);
    SDL_FreeSurface(src);
    auto png = std::make_shared<Sprite>();
    png->kind = Sprite::Kind::Png;
    png->size = {4, 4};
    {
        SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb");
        ASSERT_TRUE(rw);
        // The buffer must have the file's full size before the read, which writes straight into
        // it. The sprite keeps the encoded PNG bytes, not pixels.
        png->data.resize(size_t(SDL_RWsize(rw)));
        SDL_RWread(rw, png->data.data(), 1, png->data.size());
        SDL_RWclose(rw);
    }
    Image* im = AddImage(eng.SceneRoot(), "Png", {0, 0}, {100, 100}, {1, 1, 1, 1});
    im->sprite = png;
    PixelBuffer px = renderer->CaptureFrame();
    // The probes keep 30 units from the colour border at x = 0, where enlarging four pixels to 100
    // units may blend green and blue.
    EXPECT_GT(At(px, PX(-30), PY(0)).g, 200);
    EXPECT_GT(At(px, PX(30), PY(0)).b, 200);
    // Taken after the first draw has loaded the picture. Drawing it three times as large must
    // reuse that texture, so the count may not move.
    int textures = renderer->LastStats().textures;
    im->node()->SetSize({300, 300});
    renderer->CaptureFrame();
    EXPECT_EQ(renderer->LastStats().textures, textures);

    im->sprite = SvgSprite(R"(<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32">
        <rect width="32" height="32" fill="#ff0000"/></svg>)", {32, 32});
    renderer->CaptureFrame();
    // Counted anew, because changing to another sprite may itself add a texture.
    textures = renderer->LastStats().textures;
    im->node()->SetSize({302, 302});  // same size step: the same raster
    renderer->CaptureFrame();
    EXPECT_EQ(renderer->LastStats().textures, textures);
    im->node()->SetSize({600, 600});
    px = renderer->CaptureFrame();
    // Doubling the size needs exactly one sharper raster; a larger count would mean that the
    // sprite is rasterised more often than its size requires.
    EXPECT_EQ(renderer->LastStats().textures, textures + 1);
    EXPECT_TRUE(IsRed(At(px, PX(290), PY(290))));
}

// The bad image is white and comes first among the siblings. A plain quad drawn in its place would
// show at the origin, and a frame given up at that point would lose the red square after it.
TEST_F(Render, BrokenSpriteDrawsNothingAndDoesNotStopTheFrame) {
    Image* bad = AddImage(eng.SceneRoot(), "Bad", {0, 0}, {100, 100}, {1, 1, 1, 1});
    bad->sprite = SvgSprite("not an svg", {64, 64});
    AddImage(eng.SceneRoot(), "After", {0, 200}, {50, 50}, {1, 0, 0, 1});
    PixelBuffer px = renderer->CaptureFrame();
    EXPECT_TRUE(IsBlack(At(px, PX(0), PY(0))));
    EXPECT_TRUE(IsRed(At(px, PX(0), PY(200))));
}

TEST_F(Render, TextRendersRichRunsAndAligns) {
    Node* n = Add(eng.SceneRoot(), "Label", {0, 0}, {600, 100});
    Text* t = n->AddComponent<Text>();
    t->fontSize = 48;
    t->text = "<color=#FF0000FF>red</color> white";
    t->alignment = TextAnchor::MiddleCenter;
    // The plain and shown texts are without tags, while GetText returns the source string with its
    // markup.
    EXPECT_EQ(t->PlainText(), "red white");
    EXPECT_EQ(t->ShownText(), "red white");
    EXPECT_EQ(t->GetText(), "<color=#FF0000FF>red</color> white");

    PixelBuffer px = renderer->CaptureFrame();
    int red = 0, white = 0;
    Box ink = InkBox(px);
    for (int y = 0; y < px.height; ++y)
        for (int x = 0; x < px.width; ++x) {
            Rgb c = At(px, x, y);
            // A bool adds 0 or 1, so these count pixels. Each colour needs more than 50 of them,
            // which shows that the tag colours its own word and ends before the next.
            red += IsRed(c);
            white += IsWhite(c);
        }
    EXPECT_GT(red, 50);
    EXPECT_GT(white, 50);
    ASSERT_FALSE(ink.Empty());
    EXPECT_NEAR((ink.x0 + ink.x1) / 2.0, 360, 6);
    // The vertical tolerance is wider because the letters fill only part of the line's height, so
    // their middle need not be the line's middle.
    EXPECT_NEAR((ink.y0 + ink.y1) / 2.0, 640, 14);
    renderer->Screenshot(ShotPath("text"));

    // Left and right alignment put the ink against the rect's edges; wrapping makes more lines.
    t->text = "Level";
    t->alignment = TextAnchor::UpperLeft;
    ink = InkBox(renderer->CaptureFrame());
    // The rect is 600 x 100 around the origin: left edge -300, top edge 50, right edge 300, bottom
    // edge -50.
    EXPECT_NEAR(ink.x0, PX(-300), 8);
    EXPECT_NEAR(ink.y0, PY(50), 16);
    t->alignment = TextAnchor::LowerRight;
    ink = InkBox(renderer->CaptureFrame());
    EXPECT_NEAR(ink.x1, PX(300), 8);
    EXPECT_NEAR(ink.y1, PY(-50), 16);

    t->alignment = TextAnchor::UpperLeft;
    t->text = "one two three four five six seven eight nine ten";
    t->wrap = false;
    // The rect is still 600 wide, and the line has to run beyond it. This height is also the
    // measure for the wrapped text below.
    Box single = InkBox(renderer->CaptureFrame());
    t->wrap = true;
    n->SetSize({200, 100});
    Box wrapped = InkBox(renderer->CaptureFrame());
    EXPECT_GT(single.x1 - single.x0, 600);
    EXPECT_LE(wrapped.x1 - wrapped.x0, 205);
    // At 200 units the ten words need several lines, so the ink must be more than three times as
    // tall as the single line's.
    EXPECT_GT(wrapped.y1 - wrapped.y0, 3 * (single.y1 - single.y0));

    // Fading the text fades its pixels without a new layout.
    t->text = "Fade";
    t->color = {1, 1, 1, 1};
    int full = 0, faded = 0;
    PixelBuffer a = renderer->CaptureFrame();
    t->color.a = 0.5f;
    PixelBuffer b = renderer->CaptureFrame();
    // Compares the brightest pixel of each frame. Letter edges are partly covered and dim in both,
    // while a fully covered pixel goes from 255 to about 128.
    for (size_t i = 0; i < a.argb.size(); ++i) full = std::max(full, int(PixelBuffer::R(a.argb[i]))),
                                               faded = std::max(faded, int(PixelBuffer::R(b.argb[i])));
    EXPECT_GT(full, 240);
    EXPECT_NEAR(faded, 128, 6);

    // Windows line ends break once, like "\n".
    t->color.a = 1;
    t->text = "Top\nBottom";
    Box lf = InkBox(renderer->CaptureFrame());
    t->text = "Top\r\nBottom";
    Box dos = InkBox(renderer->CaptureFrame());
    // An equal right edge means that the carriage return added no visible glyph, and an equal
    // bottom edge that it added no extra line.
    EXPECT_EQ(dos.x1, lf.x1);
    EXPECT_EQ(dos.y1, lf.y1);
}

TEST(RenderText, TagsAreStrippedAndUnknownOnesShown) {
    struct Case {
        const char* in;
        const char* plain;
    };
    // A tag is removed only if its name is known and its value can be read. A rejected opening tag
    // stays in the text, and so does its closing tag, which then has nothing to close; a lone
    // closing tag is kept for the same reason.
    const Case cases[] = {
        {"<color=#FBE8AEFF>Free</color>", "Free"},
        {"Best Score\n<size=30>120</size>", "Best Score\n120"},
        {"<color=#38FF7BFF>+</color> 25", "+ 25"},
        {"<color=green>DataLevelManager</color>", "DataLevelManager"},
        {"<color=#FF0000>a<size=40>b<color=#00FF00FF>c</color></size>d</color>", "abcd"},
        {"<b>bold</b> <i>it</i>", "bold it"},
        {"<foo>bar</foo>", "<foo>bar</foo>"},
        {"</color>x", "</color>x"},
        {"a < b > c", "a < b > c"},
        {"<color=#GG0000>x</color>", "<color=#GG0000>x</color>"},
        {"<size=abc>x", "<size=abc>x"},
        {"1<2", "1<2"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Text::StripTags(c.in), c.plain) << c.in;

    auto runs = Text::ParseRich("<color=#FF000080>r<size=40>R</size></color>w");
    // Fatal, because the checks below index three runs: "r", "R" and "w".
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_TRUE(runs[0].hasColor);
    // The last two hex digits are alpha: 0x80 is 128, so 128 / 255, about 0.5.
    EXPECT_NEAR(runs[0].color.a, 128 / 255.f, 1e-3);
    EXPECT_EQ(runs[1].size, 40);
    // The inner size tag adds to the outer colour and does not reset it; the colour ends only with
    // its own closing tag, before "w".
    EXPECT_TRUE(runs[1].hasColor);
    EXPECT_FALSE(runs[2].hasColor);
    EXPECT_EQ(runs[2].text, "w");
    // Without rich text the tags are the text.
    EXPECT_EQ(Text::ParseRich("<b>x</b>", false).at(0).text, "<b>x</b>");
}

TEST_F(Render, LineRendererDrawsThroughItsPoints) {
    // The node has zero size, so the line's extent comes from its points alone.
    auto* line = Add(eng.SceneRoot(), "Aim", {0, 0}, {0, 0})->AddComponent<LineRenderer>();
    line->color = {1, 0, 0, 1};
    line->width = 10;
    line->SetPositions({{-200, -100, 0}, {0, 100, 0}, {200, -100, 0}});
    PixelBuffer px = renderer->CaptureFrame();
    // The middle of the first segment, which climbs from (-200, -100) to (0, 100).
    EXPECT_TRUE(IsRed(At(px, PX(-100), PY(0))));
    EXPECT_TRUE(IsRed(At(px, PX(100), PY(0))));
    // Just below the peak where the segments meet; a gap at the joint would show here.
    EXPECT_TRUE(IsRed(At(px, PX(0), PY(97))));
    EXPECT_TRUE(IsBlack(At(px, PX(0), PY(0))));
    // 20 above a 45 degree line is about 14 away from it, well outside the half width of 5.
    EXPECT_TRUE(IsBlack(At(px, PX(-100), PY(20))));
    line->Clear();
    EXPECT_TRUE(InkBox(renderer->CaptureFrame()).Empty());
}

TEST(RenderCanvas, MatchTableAndScalerApplies) {
    struct Case {
        Vec2 screen;
        float match;
        Vec2 canvas;
    };
    // With match 0 the width sets the scale: 1080 / 720 = 1.5, and 2340 / 1.5 = 1560. With match 1
    // the height does: 2048 / 1280 = 1.6, and 1536 / 1.6 = 960. In between, the two scales are
    // blended by powers: 2 and 1 at 0.5 give sqrt(2), where a plain average would give 1.5.
    const Case cases[] = {
        {{1080, 1920}, 0, {720, 1280}},
        {{1080, 2340}, 0, {720, 1560}},
        {{1536, 2048}, 1, {960, 1280}},
        {{720, 1280}, 0.5f, {720, 1280}},
        {{1440, 1280}, 0.5f, {1440 / std::sqrt(2.f), 1280 / std::sqrt(2.f)}},  // scale 2^0.5
    };
    for (const Case& c : cases) {
        Vec2 got = CanvasScaler::ComputeCanvasSize(c.screen, {720, 1280}, c.match);
        EXPECT_NEAR(got.x, c.canvas.x, 0.01f) << c.screen.x << "x" << c.screen.y;
        EXPECT_NEAR(got.y, c.canvas.y, 0.01f) << c.screen.x << "x" << c.screen.y;
    }

    Engine eng;
    // The screen size is shared by all scalers, not held by one engine, so it is saved here and
    // put back at the end. The checks in between are non-fatal so that the last line is still
    // reached.
    Vec2 before = CanvasScaler::ScreenSize();
    CanvasScaler::SetScreenSize({1080, 2340});
    Node* canvas = eng.SceneRoot()->CreateChild("Canvas");
    auto* scaler = canvas->AddComponent<CanvasScaler>();
    // No frame has run yet: adding the scaler is enough to size the canvas, so the screen size has
    // to be set before it.
    EXPECT_NEAR(eng.CanvasSize().y, 1560, 0.01f);
    EXPECT_NEAR(canvas->Size().y, 1560, 0.01f);
    // A screen change (a window resize) is picked up on the next frame.
    CanvasScaler::SetScreenSize({1536, 2048});
    // Without this change the width would stay at 720, so 960 shows that the new match value and
    // the new screen size both took effect.
    scaler->matchWidthOrHeight = 1;
    eng.RunFrames(1);
    EXPECT_NEAR(eng.CanvasSize().x, 960, 0.01f);
    EXPECT_NEAR(canvas->Size().x, 960, 0.01f);
    CanvasScaler::SetScreenSize(before);
}

TEST_F(Render, LetterboxesWhenAspectsDiffer) {
    renderer->ResizeOffscreen(720, 720);
    // The smaller ratio wins, 720 / 1280 = 0.5625 against 720 / 720 = 1, so that the whole canvas
    // fits.
    EXPECT_FLOAT_EQ(renderer->PixelScale(), 720.f / 1280.f);
    Vec2 top = renderer->CanvasToPixel({0, 640});
    EXPECT_NEAR(top.x, 360, 0.01f);
    EXPECT_NEAR(top.y, 0, 0.01f);
    // There and back must give the starting point, which holds only if both directions use the
    // same scale and the same bar offset.
    Vec2 back = renderer->PixelToCanvas(renderer->CanvasToPixel({-123, 45}));
    EXPECT_NEAR(back.x, -123, 0.01f);
    EXPECT_NEAR(back.y, 45, 0.01f);
    AddImage(eng.SceneRoot(), "Full", {0, 0}, {720, 1280}, {1, 0, 0, 1});
    PixelBuffer px = renderer->CaptureFrame();
    ASSERT_EQ(px.width, 720);
    EXPECT_TRUE(IsRed(At(px, 360, 360)));
    // The canvas is 720 * 0.5625 = 405 pixels wide, which leaves bars of 157.5 on each side;
    // column 100 is in the left one.
    EXPECT_TRUE(IsBlack(At(px, 100, 360)));  // bars beside the narrow canvas

    // A phone-sized output scales the canvas up.
    renderer->ResizeOffscreen(1080, 1920);
    eng.SceneRoot()->Find("Full")->SetSize({100, 100});
    Box box = InkBox(renderer->CaptureFrame());
    // The scale is 1080 / 720 = 1.5, so 100 units are exactly 150 pixels; the box is inclusive,
    // hence the + 1.
    EXPECT_EQ(box.x1 - box.x0 + 1, 150);
    EXPECT_EQ(box.y1 - box.y0 + 1, 150);
}

TEST_F(Render, ParticleBurstsAreSeededColouredAndFinish) {
    Node* fx = Add(eng.SceneRoot(), "BrickBreak", {0, 0}, {0, 0});
    auto* a = fx->AddComponent<ParticleBurst>();
    Node* child = Add(fx, "Sparks", {0, 0}, {0, 0});
    auto* b = child->AddComponent<ParticleBurst>();
    Node* off = Add(child, "Off", {0, 0}, {0, 0});
    auto* c = off->AddComponent<ParticleBurst>();
    off->SetActive(false);
    // The two bursts get identical settings because they are compared particle by particle below.
    // The lifetimes are long enough for all 30 to be still alive then.
    for (auto* p : {a, b}) p->seed = 7, p->lifetime = {0.4f, 0.6f}, p->count = 30;

    const Color brick{0.2f, 0.6f, 1.f, 1.f};
    ParticleBurst::SetStartColorAll(fx, brick);
    // The call reaches the node itself, its descendants and even the burst on the inactive one,
    // which may be switched on later.
    for (auto* p : {a, b, c}) EXPECT_EQ(p->startColor, brick);

    eng.RunFrames(3);
    ASSERT_EQ(a->ParticleCount(), 30);
    ASSERT_EQ(b->ParticleCount(), 30);
    for (auto& p : b->Particles()) EXPECT_EQ(p.color, brick);
    // Same seed, same burst; another seed differs.
    for (int i = 0; i < 30; ++i) EXPECT_EQ(a->Particles()[i].pos, b->Particles()[i].pos);
    auto* d = Add(eng.SceneRoot(), "Other", {0, 0}, {0, 0})->AddComponent<ParticleBurst>();
    d->seed = 8;
    d->count = 30;
    eng.RunFrames(3);
    EXPECT_NE(d->Particles()[0].pos, a->Particles()[0].pos);

    PixelBuffer px = renderer->CaptureFrame();
    EXPECT_FALSE(InkBox(px).Empty());
    renderer->Screenshot(ShotPath("particles"));

    // Enough frames to outlast the longest lifetime of 0.6, after which the burst reports itself
    // finished and holds no particles.
    eng.RunFrames(60);
    EXPECT_FALSE(a->IsAlive());
    EXPECT_EQ(a->ParticleCount(), 0);
    // Replays on re-activation (how the pool reuses bursts).
    fx->SetActive(false);
    fx->SetActive(true);
    eng.RunFrames(1);
    // One frame after the node is switched on again, the full count is back without an explicit
    // call to play.
    EXPECT_EQ(a->ParticleCount(), 30);
}

TEST_F(Render, ComponentsBindFromTemplates) {
    // Mixes the accepted forms of a value: enum names as strings, colours as hex strings, points
    // with two or three numbers, and ranges as a pair or a single number.
    Json j = Json::parse(R"({"name": "W", "components": [
        {"type": "Image", "color": "#FF000080", "imageType": "Filled", "fillMethod": "Radial360",
         "fillOrigin": "Top", "fillAmount": 0.25, "fillClockwise": false, "raycastTarget": false}],
      "children": [{"name": "T", "components": [{"type": "Text", "text": "<b>Hi</b>", "fontSize": 40,
         "alignment": "MiddleCenter", "wrap": false, "outlineWidth": 2, "outlineColor": "#000000FF"}]},
        {"name": "L", "components": [{"type": "LineRenderer", "positions": [[0, 0], [10, 20, 5]], "width": 4}]},
        {"name": "P", "components": [{"type": "ParticleBurst", "count": 12, "lifetime": [0.2, 0.3],
         "speed": 300, "startColor": "#00FF00FF", "playOnEnable": false}]},
        {"name": "S", "components": [{"type": "CanvasScaler", "matchWidthOrHeight": 1}, {"type": "RectMask"}]}]})");
    std::string err;
    Node* w = Templates::InstantiateJson(j, eng.SceneRoot(), "test", &err);
    // On failure the result is null and the reason is in err. The check is fatal because the lines
    // below use the node.
    ASSERT_TRUE(w) << err;
    auto* im = w->GetComponent<Image>();
    EXPECT_EQ(im->type, Image::Type::Filled);
    EXPECT_EQ(im->fillMethod, FillMethod::Radial360);
    // The name "Top" becomes 2, the number that the radial fills use for a start at 12 o'clock.
    EXPECT_EQ(im->fillOrigin, 2);
    EXPECT_FLOAT_EQ(im->fillAmount, 0.25f);
    EXPECT_FALSE(im->fillClockwise);
    EXPECT_FALSE(im->raycastTarget);
    auto* t = w->Find("T")->GetComponent<Text>();
    EXPECT_EQ(t->alignment, TextAnchor::MiddleCenter);
    EXPECT_EQ(t->PlainText(), "Hi");
    EXPECT_FALSE(t->wrap);
    auto* l = w->Find("L")->GetComponent<LineRenderer>();
    ASSERT_EQ(l->PositionCount(), 2);
    EXPECT_EQ(l->GetPosition(1).y, 20);
    auto* p = w->Find("P")->GetComponent<ParticleBurst>();
    EXPECT_EQ(p->count, 12);
    // A single number sets both ends of the range, so a speed of 300 means from 300 to 300.
    EXPECT_EQ(p->speed, Vec2(300, 300));
    EXPECT_FALSE(p->IsPlaying());
    EXPECT_FLOAT_EQ(w->Find("S")->GetComponent<CanvasScaler>()->matchWidthOrHeight, 1);

    Json bad = Json::parse(R"({"components": [{"type": "Image", "imageType": "Tiled"}]})");
    // One value that is not understood makes the whole template fail instead of falling back to a
    // default, and the message quotes that value.
    EXPECT_FALSE(Templates::InstantiateJson(bad, eng.SceneRoot(), "bad", &err));
    EXPECT_NE(err.find("Tiled"), std::string::npos) << err;
}

TEST_F(Render, ScreenshotWritesAPng) {
    AddImage(eng.SceneRoot(), "Red", {0, 0}, {100, 100}, {1, 0, 0, 1});
    std::string path = ShotPath("screenshot");
    std::string error;
    ASSERT_TRUE(renderer->Screenshot(path, &error)) << error;
    // Loads the file back through SDL_image, which shows that it is a readable picture of the full
    // output size and not just that a file exists.
    SDL_Surface* s = IMG_Load(path.c_str());
    ASSERT_TRUE(s) << IMG_GetError();
    EXPECT_EQ(s->w, 720);
    EXPECT_EQ(s->h, 1280);
    SDL_FreeSurface(s);
    // The PNG just written serves as a parent directory here. A regular file cannot be one, so
    // this write fails whatever the permissions are.
    EXPECT_FALSE(renderer->Screenshot((std::filesystem::path(path) / "no" / "dir.png").string(), &error));
    EXPECT_FALSE(error.empty());
}

TEST_F(Render, EngineDrawsOnlyWhenAsked) {
    // Links the renderer to the engine's frames; whether a frame then draws depends on the
    // draw-every-frame setting.
    renderer->Attach(eng);
    Node* counter = Add(eng.SceneRoot(), "Counter", {0, 0}, {10, 10});
    // Draws nothing and only counts the calls, so the test needs no pixels to tell whether a frame
    // was drawn.
    struct Count : Graphic {
        int draws = 0;
        void Draw(RenderContext&) override { ++draws; }
    };
    auto* c = counter->AddComponent<Count>();
    eng.RunFrames(2);
    EXPECT_EQ(c->draws, 0);  // offscreen renderers draw on demand by default
    renderer->SetDrawEveryFrame(true);
    eng.RunFrames(2);
    EXPECT_EQ(c->draws, 2);
    renderer.reset();  // the hook outlives the renderer harmlessly
    // The engine runs a frame with its renderer gone. The node and its counter still exist, and
    // the count must stay at 2.
    eng.RunFrames(1);
    EXPECT_EQ(c->draws, 2);
}

// Needs a video device (a desktop, or xvfb-run); skipped elsewhere.
TEST(RenderWindow, EventsBecomeCanvasInput) {
    Engine eng;
    // The window is half the canvas size in each direction, so one window unit is two canvas
    // units.
    auto win = Window::Create(eng, {"test", 360, 640});
    if (!win) GTEST_SKIP() << "no video device";
    Vec2 centre = win->ScreenToCanvas(180, 320);
    EXPECT_NEAR(centre.x, 0, 2);
    EXPECT_NEAR(centre.y, 0, 2);
    Vec2 corner = win->ScreenToCanvas(0, 0);
    EXPECT_NEAR(corner.x, -360, 3);
    EXPECT_NEAR(corner.y, 640, 3);

    // Value-initialised, so event fields that are not set below are zero.
    SDL_Event ev{};
    ev.type = SDL_MOUSEBUTTONDOWN;
    ev.button.button = SDL_BUTTON_LEFT;
    // Relative to the window's centre this is 90 to the right and 160 up, so (180, 320) on the
    // canvas.
    ev.button.x = 270;  // three quarters across, a quarter down
    ev.button.y = 160;
    ev.button.state = SDL_PRESSED;
    win->HandleEvent(ev);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    win->HandleEvent(key);
    // The events are handed over first and the frame run after them; the input state is read once
    // that frame is done.
    eng.RunFrames(1);
    Input& in = eng.GetInput();
    EXPECT_TRUE(in.GetMouseButtonDown(0));
    EXPECT_NEAR(in.MousePosition().x, 180, 3);
    EXPECT_NEAR(in.MousePosition().y, 320, 3);
    EXPECT_TRUE(in.BackKeyDown());

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    win->HandleEvent(quit);
    // No frame is run here: the quit request is visible as soon as the event has been handled.
    EXPECT_TRUE(eng.QuitRequested());
}

TEST_F(Render, BestFitShrinksOneLineTextIntoItsRectDownToItsMinimum) {
    Node* n = Add(eng.SceneRoot(), "Number", {0, 0}, {60, 60});
    Text* t = n->AddComponent<Text>();
    t->fontSize = 40;
    t->wrap = false;
    t->alignment = TextAnchor::MiddleCenter;
    struct Case {
        const char* text;
        float width, minSize;
        // Independent of each other: text stopped at its minimum size has shrunk and still runs
        // over.
        bool shrinks, overflows;
    };
    // A minimum of 0 turns the fitting off, so the same "1000" that shrinks with a minimum of 20
    // keeps size 40 and runs over.
    const Case cases[] = {
        {"7", 60, 20, false, false},         // fits: drawn at its own size
        {"1000", 60, 20, true, false},       // too wide: smaller, inside the rect
        {"1000", 60, 0, false, true},        // no best fit asked for: runs over
        {"100000000", 60, 30, true, true},   // cannot fit: stops at the minimum
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " min " + std::to_string(int(c.minSize)));
        t->text = c.text;
        t->minFontSize = c.minSize;
        n->SetSize({c.width, 60});
        // Asks for the same width as the node has, so the size checked here is comparable with the
        // ink that the capture measures.
        const float size = t->FittedFontSize(c.width);
        Box ink = InkBox(renderer->CaptureFrame());
        ASSERT_FALSE(ink.Empty());
        if (c.shrinks) {
            EXPECT_LT(size, 40);
            EXPECT_GE(size, c.minSize);
        } else {
            EXPECT_EQ(size, 40);
        }
        // The two extra pixels allow for soft glyph edges, so a fit that is exact on paper does
        // not fail.
        if (c.overflows) EXPECT_GT(ink.x1 - ink.x0 + 1, c.width + 2) << size;
        else EXPECT_LE(ink.x1 - ink.x0 + 1, c.width + 2) << size;
    }
    // Wrapped text keeps its size: it has lines to fit into instead.
    t->wrap = true;
    t->minFontSize = 20;
    t->text = "1000";
    // The same text, width and minimum shrank above, so only the wrap setting can keep it at 40.
    EXPECT_EQ(t->FittedFontSize(60), 40);
}
