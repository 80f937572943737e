// The software renderer's caches: sprites composed at their drawn size, the kept start of a frame and
// skipped hidden submissions must draw what drawing every submission as it comes draws.
#include <SDL.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Renderer.h"
#include "engine/SpriteRenderer.h"
#include "engine/Text.h"
#include "engine/Window.h"
#include "../common/SvgSprite.h"
#include "../common/XvfbDisplay.h"

using namespace engine;
using testing_support::SvgSprite;

namespace {

// A rounded, shaded badge with a translucent rim: blending, gradients and anti-aliased edges all show.
const char* kBadge = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">
  <defs><linearGradient id="g" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#ffffff"/>
  <stop offset="1" stop-color="#7f8fbf"/></linearGradient></defs>
  <rect x="1" y="1" width="62" height="62" rx="14" fill="#20244a" fill-opacity="0.4"/>
  <rect x="5" y="4" width="54" height="54" rx="11" fill="url(#g)"/>
  <path d="M12 40 L32 14 L52 40 Z" fill="#d03040"/></svg>)svg";
// An opaque backdrop with a gradient (drawn without blending once composed).
const char* kBackdrop = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="90" height="160" viewBox="0 0 90 160">
  <defs><linearGradient id="g" x1="0" y1="0" x2="1" y2="1"><stop offset="0" stop-color="#203060"/>
  <stop offset="1" stop-color="#602040"/></linearGradient></defs>
  <rect width="90" height="160" fill="url(#g)"/><circle cx="30" cy="50" r="24" fill="#ffffff" fill-opacity="0.2"/></svg>)svg";

// How far two frames are apart: the largest channel difference and how many pixels differ by more
// than a rounding step.
struct Diff {
    int maxChannel = 0;
    int over2 = 0;
    bool sameSize = false;
};
Diff Compare(const PixelBuffer& a, const PixelBuffer& b) {
    Diff d;
    d.sameSize = a.width == b.width && a.height == b.height && !a.Empty();
    if (!d.sameSize) return d;
    for (size_t i = 0; i < a.argb.size(); ++i) {
        uint32_t p = a.argb[i], q = b.argb[i];
        int m = 0;
        for (int shift : {0, 8, 16}) m = std::max(m, std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF)));
        d.maxChannel = std::max(d.maxChannel, m);
        if (m > 2) ++d.over2;
    }
    return d;
}

class RenderCache : public ::testing::Test {
protected:
    void SetUp() override {
        renderer = Renderer::CreateOffscreen(360, 640);
        ASSERT_TRUE(renderer);
    }
    Node* Add(Node* parent, const std::string& name, Vec2 pos, Vec2 size) {
        Node* n = parent->CreateChild(name);
        n->SetAnchoredPosition(pos);
        n->SetSize(size);
        return n;
    }
    Image* AddImage(Node* parent, const std::string& name, Vec2 pos, Vec2 size, SpritePtr sprite, Color c = Color::White()) {
        auto* im = Add(parent, name, pos, size)->AddComponent<Image>();
        im->sprite = std::move(sprite);
        im->color = c;
        return im;
    }
    // The frame drawn with every submission as it comes (the look the caches must keep).
    PixelBuffer Reference() {
        renderer->SetDrawCaching(false);
        PixelBuffer px = renderer->CaptureFrame();
        renderer->SetDrawCaching(true);
        return px;
    }
    Engine eng;
    std::unique_ptr<Renderer> renderer;
};

}  // namespace

// Every way a sprite is drawn over a scene with an opaque backdrop: the cached frames (the one that
// composes the drawn-size sprites, and the next, which starts from the kept picture) show what the
// uncached frame shows, within the rounding of one blend, and the composed sprites are really used.
TEST_F(RenderCache, CachedFramesDrawWhatEverySubmissionDraws) {
    struct Case {
        const char* name;
        Vec2 size;
        float rotation;
        float alpha;
        Color tint;
        bool sliced, flipX;
        bool composed;  // drawn as a drawn-size sprite (rotated ones keep the rotating copy)
    };
    const Color amber = Color::FromBytes(255, 176, 59);
    const Case cases[] = {
        {"ball size", {28, 28}, 0, 1, Color::White(), false, false, true},
        {"odd fractional size", {61.5f, 47.25f}, 0, 1, Color::White(), false, false, true},
        {"large", {300, 300}, 0, 1, Color::White(), false, false, true},
        {"tinted", {60, 60}, 0, 1, amber, false, false, true},
        {"faded and tinted", {60, 60}, 0, 0.5f, amber, false, false, true},
        {"mirrored", {80, 50}, 0, 1, Color::White(), false, true, true},
        {"nine-sliced brick", {60, 60}, 0, 1, amber, true, false, true},
        {"nine-sliced panel", {290, 450}, 0, 1, Color::White(), true, false, true},
        {"nine-sliced, faded", {200, 90}, 0, 0.6f, Color::White(), true, false, true},
        {"rotated", {60, 60}, 30, 1, Color::White(), false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        renderer = Renderer::CreateOffscreen(360, 640);
        Node* root = eng.SceneRoot()->CreateChild(c.name);
        AddImage(root, "Backdrop", {0, 0}, {720, 1280}, SvgSprite(kBackdrop, {90, 160}));
        // Three copies at different fractional offsets, so snapping to pixels is exercised.
        for (int i = 0; i < 3; ++i) {
            Node* n = Add(root, "Sprite" + std::to_string(i), {-200.f + i * 200.33f, 150.f - i * 180.5f}, c.size);
            n->SetLocalRotation(c.rotation);
            if (c.sliced) {
                auto* im = n->AddComponent<Image>();
                im->sprite = SvgSprite(kBadge, {64, 64}, 20);
                im->type = Image::Type::Sliced;
                im->color = {c.tint.r, c.tint.g, c.tint.b, c.alpha};
            } else {
                auto* sr = n->AddComponent<SpriteRenderer>();
                sr->sprite = SvgSprite(kBadge, {64, 64});
                sr->color = {c.tint.r, c.tint.g, c.tint.b, c.alpha};
                sr->flipX = c.flipX;
            }
        }
        PixelBuffer reference = Reference();
        renderer->CaptureFrame();                        // asks for the drawn sizes
        PixelBuffer composed = renderer->CaptureFrame();  // makes and uses them
        EXPECT_EQ(renderer->LastStats().sizedTextures > 1, c.composed);
        renderer->CaptureFrame();                     // the same again: its start is kept
        PixelBuffer kept = renderer->CaptureFrame();  // starts from the kept picture
        EXPECT_LT(renderer->LastStats().drawn, renderer->LastStats().batches);
        Diff d = Compare(reference, composed);
        ASSERT_TRUE(d.sameSize);
        EXPECT_LE(d.maxChannel, 8);
        EXPECT_LE(d.over2, 200) << "of " << reference.argb.size() << " pixels";
        // The kept picture is exactly what drawing the start again gives.
        Diff k = Compare(composed, kept);
        EXPECT_EQ(k.maxChannel, 0);
        root->SetActive(false);
    }
}

// The kept start must follow any change in it: a recoloured middle layer, a moved bottom layer, a
// hidden top layer and a new text, each checked against the uncached frame of the same scene.
TEST_F(RenderCache, KeptStartFollowsEveryChangeBeneathTheTop) {
    Node* root = eng.SceneRoot();
    Image* back = AddImage(root, "Backdrop", {0, 0}, {720, 1280}, SvgSprite(kBackdrop, {90, 160}));
    Image* panel = AddImage(root, "Panel", {0, 0}, {500, 800}, SvgSprite(kBadge, {64, 64}, 20));
    panel->type = Image::Type::Sliced;
    Image* brick = AddImage(root, "Brick", {-100, 200}, {60, 60}, SvgSprite(kBadge, {64, 64}), Color::FromBytes(80, 200, 120));
    Node* label = Add(root, "Label", {0, -200}, {300, 60});
    auto* text = label->AddComponent<Text>();
    text->text = "12";
    text->fontSize = 40;
    text->alignment = TextAnchor::MiddleCenter;
    Image* ball = AddImage(root, "Ball", {0, 0}, {28, 28}, SvgSprite(kBadge, {64, 64}));

    struct Step {
        const char* name;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"the ball moves", [&] { ball->node()->SetAnchoredPosition({40, 30}); }},
        {"the ball moves again", [&] { ball->node()->SetAnchoredPosition({80, 60}); }},
        {"the brick changes colour", [&] { brick->color = Color::FromBytes(255, 94, 98); }},
        {"the text changes", [&] { text->text = "11"; }},
        {"the panel moves", [&] { panel->node()->SetAnchoredPosition({10, -10}); }},
        {"the backdrop hides", [&] { back->node()->SetActive(false); }},
        {"the backdrop returns", [&] { back->node()->SetActive(true); }},
        {"the panel fades", [&] { panel->color.a = 0.5f; }},
    };
    for (int i = 0; i < 4; ++i) renderer->CaptureFrame();  // composed and kept
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.change();
        // The first frame after the change still has the kept picture of the frames before; the next
        // ones compose what changed, keep the new start and then start from it.
        PixelBuffer first = renderer->CaptureFrame();
        PixelBuffer composed = renderer->CaptureFrame();
        renderer->CaptureFrame();
        PixelBuffer kept = renderer->CaptureFrame();
        EXPECT_LT(renderer->LastStats().drawn, renderer->LastStats().batches);
        PixelBuffer reference = Reference();
        for (const PixelBuffer* px : {&first, &kept}) {
            Diff d = Compare(reference, *px);
            EXPECT_LE(d.maxChannel, 8);
            EXPECT_LE(d.over2, 120);
        }
        EXPECT_EQ(Compare(composed, kept).maxChannel, 0);
        for (int j = 0; j < 4; ++j) renderer->CaptureFrame();  // composed and kept again after the reference
    }
}

// Composed sprites belong to one output size: a new size drops them, and what is drawn at the new size
// is made for it.
TEST_F(RenderCache, OutputSizeChangeDropsTheCaches) {
    Node* root = eng.SceneRoot();
    AddImage(root, "Backdrop", {0, 0}, {720, 1280}, SvgSprite(kBackdrop, {90, 160}));
    AddImage(root, "Badge", {100, 100}, {120, 120}, SvgSprite(kBadge, {64, 64}));
    for (int i = 0; i < 3; ++i) renderer->CaptureFrame();
    const Renderer::Stats before = renderer->LastStats();
    EXPECT_GE(before.sizedTextures, 2);
    renderer->ResizeOffscreen(180, 320);
    PixelBuffer small = renderer->CaptureFrame();
    EXPECT_EQ(renderer->LastStats().sizedTextures, 0);  // nothing carried over
    EXPECT_LT(renderer->LastStats().textureBytes, before.textureBytes);
    for (int i = 0; i < 2; ++i) small = renderer->CaptureFrame();
    EXPECT_GE(renderer->LastStats().sizedTextures, 2);
    PixelBuffer reference = Reference();
    ASSERT_EQ(small.width, 180);
    Diff d = Compare(reference, small);
    EXPECT_LE(d.maxChannel, 8);
    EXPECT_LE(d.over2, 40);
}

// A tween changes a sprite's size every frame: no composed sprite is made for sizes shown once. Sizes
// that stay are composed, and the memory they hold stays under the budget as older ones are dropped.
TEST_F(RenderCache, ComposedSpritesAreMadeForSteadySizesWithinTheBudget) {
    Node* root = eng.SceneRoot();
    Image* grow = AddImage(root, "Grow", {0, 0}, {100, 100}, SvgSprite(kBadge, {64, 64}));
    for (int i = 0; i < 30; ++i) {
        grow->node()->SetSize({100.f + i * 3, 100.f + i * 3});
        renderer->CaptureFrame();
    }
    EXPECT_EQ(renderer->LastStats().sizedTextures, 0);
    EXPECT_EQ(renderer->LastStats().sizedBytes, 0);

    const int64_t budget = 400 * 1024;
    renderer->SetSizedBudget(budget);
    int64_t most = 0;
    for (int i = 0; i < 40; ++i) {
        grow->node()->SetSize({150.f + i * 4, 150.f + i * 4});  // 75 to 153 pixels a side: 22 to 94 kB
        renderer->CaptureFrame();
        renderer->CaptureFrame();
        most = std::max(most, renderer->LastStats().sizedBytes);
    }
    // 40 sizes would hold 2.3 MB; only the sprite in use this frame may stand over the budget.
    EXPECT_GE(renderer->LastStats().sizedTextures, 1);
    EXPECT_LT(renderer->LastStats().sizedTextures, 40);
    EXPECT_LE(most, budget + int64_t(154) * 154 * 4);
}


// The window renderers under Xvfb, software and the default one: frames with a moving sprite over the
// cached start show what the offscreen renderer draws uncached, and an unchanged frame is not presented.
TEST(RenderCacheWindow, WindowFramesMatchTheOffscreenReference) {
    if (!testing_support::OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    // An X server of our own on a free display number, which it names once it accepts clients.
    testing_support::XvfbDisplay x("800x1000x24");
    ASSERT_FALSE(x.Name().empty()) << "Xvfb did not start";
    setenv("DISPLAY", x.Name().c_str(), 1);
    // The software window presents through X11 itself, not through an OpenGL texture.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
#if defined(__SANITIZE_ADDRESS__)
    // Mesa's shader compiler registers its unwind tables through malloc, which the sanitizer's slow
    // unwinder (the asan test preset's setting) deadlocks on: the sanitized pass checks the software window.
    const char* drivers[] = {"software"};
#else
    const char* drivers[] = {"software", ""};
#endif
    for (const char* driver : drivers) {
        SCOPED_TRACE(*driver ? driver : "default");
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, driver);
        Engine eng;
        auto win = Window::Create(eng, {"cache test", 360, 640});
        ASSERT_TRUE(win);
        Renderer* r = Renderer::Current();
        ASSERT_TRUE(r);
        if (*driver) {
            EXPECT_TRUE(r->Software());
        }
        Node* root = eng.SceneRoot();
        Node* backdrop = root->CreateChild("Backdrop");
        backdrop->SetSize({720, 1280});
        backdrop->AddComponent<Image>()->sprite = SvgSprite(kBackdrop, {90, 160});
        Node* panel = root->CreateChild("Panel");
        panel->SetSize({500, 800});
        auto* pi = panel->AddComponent<Image>();
        pi->sprite = SvgSprite(kBadge, {64, 64}, 20);
        pi->type = Image::Type::Sliced;
        Node* ball = root->CreateChild("Ball");
        ball->SetSize({56, 56});
        ball->AddComponent<Image>()->sprite = SvgSprite(kBadge, {64, 64});
        for (int i = 0; i < 6; ++i) {
            ball->SetAnchoredPosition({float(i * 20), float(i * 10)});
            r->RenderFrame();
        }
        const int64_t presents = r->PresentCount();
        r->RenderFrame();
        EXPECT_EQ(r->PresentCount(), presents);  // nothing changed
        PixelBuffer shown = r->CaptureFrame();
        auto off = Renderer::CreateOffscreen(r->OutputWidth(), r->OutputHeight());
        off->SetDrawCaching(false);
        PixelBuffer reference = off->CaptureFrame();
        ASSERT_FALSE(shown.Empty());
        Diff d = Compare(reference, shown);
        ASSERT_TRUE(d.sameSize) << shown.width << "x" << shown.height;
        // The default renderer may filter on the GPU: only the software one is held to rounding.
        if (*driver) {
            EXPECT_LE(d.maxChannel, 8);
            EXPECT_LE(d.over2, 60);
        } else {
            EXPECT_LE(d.over2, int(shown.argb.size() / 50));
        }
        off.reset();
        win.reset();
    }
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "");
}
