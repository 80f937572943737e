#pragma once
// Draws the canvas with SDL2: on a window (accelerated, vsync, software fallback) or offscreen into a
// surface (software renderer, no video device needed).
//
// Canvas units map to output pixels by one uniform scale, centred (letterboxed when the aspect ratios
// differ). The walk goes through the scene root, then the persistent root, in sibling order (a node's
// graphics, then its children), calling Draw on every active, enabled Graphic.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Graphic.h"
#include "engine/Math.h"
#include "engine/Sprite.h"

struct SDL_Renderer;
struct SDL_Window;
struct SDL_Texture;
struct SDL_Surface;

namespace engine {

class Engine;
class Renderer;

// A texture in the renderer's cache. Valid for the frame it was handed out in.
struct TextureRef {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;  // pixels
    std::array<int, 4> meta{};  // numbers the maker stored with the texture (e.g. text padding)
    explicit operator bool() const { return texture != nullptr; }
};

// One vertex of drawn geometry: canvas position, texture coordinate (0..1, v down), colour.
struct DrawVertex {
    Vec2 pos;
    Vec2 uv;
    Color color = Color::White();
};

enum class FillMethod { Horizontal = 0, Vertical = 1, Radial360 = 2 };
// Fill origins: Horizontal 0 left, 1 right; Vertical 0 bottom, 1 top; Radial360 0 bottom, 1 right,
// 2 top, 3 left.

// Frame pixels read back from the renderer (ARGB, row-major, top row first).
struct PixelBuffer {
    int width = 0, height = 0;
    std::vector<uint32_t> argb;
    bool Empty() const { return argb.empty(); }
    // Out-of-range coordinates read as transparent black.
    uint32_t At(int x, int y) const {
        return x < 0 || y < 0 || x >= width || y >= height ? 0u : argb[size_t(y) * size_t(width) + size_t(x)];
    }
    static uint8_t A(uint32_t p) { return uint8_t(p >> 24); }
    static uint8_t R(uint32_t p) { return uint8_t(p >> 16); }
    static uint8_t G(uint32_t p) { return uint8_t(p >> 8); }
    static uint8_t B(uint32_t p) { return uint8_t(p); }
};

// What a Graphic draws with. All positions are canvas units (origin at the canvas centre, y up).
class RenderContext {
public:
    explicit RenderContext(Renderer& r) : r_(r) {}

    Renderer& GetRenderer() const { return r_; }
    // Local-to-canvas transform of the node being drawn (computed once per node during the walk).
    const Affine& Transform() const { return transform_; }
    const Node* CurrentNode() const { return node_; }
    // Product of the alpha groups above the node being drawn; every draw call applies it.
    float GroupAlpha() const { return alpha_; }
    // Output pixels per canvas unit.
    float PixelScale() const;

    // Sprite into the quad `rect` (in the space of `m`). Null sprite: a solid quad of `tint`.
    void DrawSprite(const SpritePtr& sprite, const Affine& m, Rect rect, Color tint, bool flipX = false,
                    bool flipY = false);
    // Nine-sliced: borders keep their natural size in canvas units (shrunk when the rect is too small).
    void DrawSliced(const SpritePtr& sprite, const Affine& m, Rect rect, Color tint);
    // Partly filled sprite (or solid colour when null); amount 0..1.
    void DrawFilled(const SpritePtr& sprite, const Affine& m, Rect rect, Color tint, FillMethod method,
                    int origin, float amount, bool clockwise);
    void DrawQuad(const Affine& m, Rect rect, Color color);
    // Soft-edged round dot of the given radius centred at `center` (canvas).
    void DrawDot(Vec2 center, float radius, Color color);
    // Polyline through canvas points with the given width (canvas units); round joints.
    void DrawPolyline(const Vec2* points, size_t count, float width, Color color, bool roundJoins = true);
    // A cached texture (text, generated art) into the quad `rect`.
    void DrawTexture(const TextureRef& tex, const Affine& m, Rect rect, Color tint);
    // Raw triangles in canvas space; null texture draws solid colours. Group alpha applied.
    void DrawTriangles(SDL_Texture* texture, const DrawVertex* vertices, size_t vertexCount, const int* indices,
                       size_t indexCount);

    // Texture of a sprite rasterised for a drawn size of `pixelW` x `pixelH` output pixels (SVG sizes
    // are rounded up to a few steps per octave unless `exact`).
    TextureRef SpriteTexture(const SpritePtr& sprite, float pixelW, float pixelH, bool exact = false);
    // The soft round dot (white) used for default particles and line caps.
    TextureRef DotTexture();
    // White, alpha rising from 0 at v = 0 to 1 at v = 1 (feathered line edges).
    TextureRef RampTexture();
    // A texture cached under `key`, made by `make` on a miss (the surface is freed by the cache; `meta`
    // is kept with the texture and handed back on every hit).
    TextureRef CachedTexture(const std::string& key,
                             const std::function<SDL_Surface*(std::array<int, 4>& meta)>& make);

    // Clipping (canvas-space rectangles, intersected with the enclosing clip).
    void PushClip(Rect canvasRect);
    void PopClip();
    // True while the current clip leaves nothing visible.
    bool ClipEmpty() const;

private:
    friend class Renderer;
    Renderer& r_;
    Affine transform_;
    const Node* node_ = nullptr;
    float alpha_ = 1;
};

class Renderer {
public:
    // On a window: accelerated with vsync, falling back to the software renderer. Null on failure.
    static std::unique_ptr<Renderer> CreateForWindow(SDL_Window* window);
    // Offscreen software renderer drawing into a surface of `width` x `height` pixels.
    static std::unique_ptr<Renderer> CreateOffscreen(int width, int height);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // The most recently created renderer still alive (null when none).
    static Renderer* Current();

    // Draws once per frame in the engine's render phase while DrawEveryFrame() is set (a window's
    // renderer draws and presents every frame; offscreen renderers default to drawing on demand).
    void Attach(Engine& engine);
    bool DrawEveryFrame() const { return drawEveryFrame_; }
    void SetDrawEveryFrame(bool on) { drawEveryFrame_ = on; }

    // Draws the attached engine's canvas (or Engine::Current()) now; presents on a window. A window's
    // frame that would draw exactly what is already shown is neither drawn nor presented.
    void RenderFrame();
    // The next window frame is drawn and presented even if unchanged (window exposed, resized).
    void Invalidate() { shownValid_ = false; }
    // Frames presented on the window so far, and whether the last RenderFrame presented one.
    int64_t PresentCount() const { return presents_; }
    bool LastFramePresented() const { return lastPresented_; }
    // Draws the current frame and reads it back.
    PixelBuffer CaptureFrame();
    // Draws the current frame and writes it as PNG. False (and `error`) on failure.
    bool Screenshot(const std::string& path, std::string* error = nullptr);

    // Output size in pixels (window drawable size or the offscreen surface).
    int OutputWidth() const;
    int OutputHeight() const;
    // Offscreen only: new surface size.
    void ResizeOffscreen(int width, int height);
    bool Offscreen() const { return offscreen_; }
    // Offscreen only: whether the drawing surface exists yet (it is made on the first draw).
    bool OffscreenAllocated() const { return surface_ != nullptr; }
    bool Software() const { return software_; }
    SDL_Renderer* Sdl() const { return sdl_; }

    // Canvas <-> output pixels for the current canvas size.
    float PixelScale() const;
    Vec2 CanvasToPixel(Vec2 canvas) const;
    Vec2 PixelToCanvas(Vec2 pixel) const;

    Color clearColor = Color::Black();

    // Counters of the last drawn frame.
    struct Stats {
        int graphics = 0;       // Draw calls on graphics
        int batches = 0;        // SDL draw submissions the frame is made of
        int drawn = 0;          // of those, handed to SDL this frame (the rest came from the kept start)
        int textures = 0;       // rasters and texts alive in the cache
        int sizedTextures = 0;  // software: sprites composed at the pixel size they are drawn at
        int64_t textureBytes = 0;  // pixels held by all of them, their CPU rasters and the kept start
        int64_t sizedBytes = 0;    // of those, the drawn-size sprites' (bounded by SetSizedBudget)
    };
    const Stats& LastStats() const { return stats_; }
    // Drops every cached texture (e.g. after the resource root changed).
    void ClearTextureCache();

    // Software renderer only (on by default): sprites are composed once at the exact pixel size, tint
    // and flip they are drawn with, so each draw is a plain copy (opaque ones without blending);
    // submissions hidden under a later opaque full-screen one are skipped; and the start of a frame
    // that is the same as the last frame's (backgrounds, the board) is copied from a kept picture
    // instead of drawn again. Off, every submission is drawn as it comes (the reference look).
    void SetDrawCaching(bool on);
    bool DrawCaching() const { return caching_; }
    // Byte budget of the drawn-size sprites (least recently used ones go first beyond it).
    void SetSizedBudget(int64_t bytes) { sizedBudget_ = bytes; }

private:
    friend class RenderContext;
    struct Frame;  // the submissions of the frame being drawn
    Renderer();
    bool Init(SDL_Renderer* sdl, SDL_Surface* surface, bool software);
    // Offscreen: makes the surface and its software renderer on first use. False if it cannot.
    bool EnsureTarget() const;
    // Walks the canvas into the frame's submissions, then hands them to SDL.
    void Record();
    void Execute();
    void EndFrame();
    void DrawCanvas();
    void Visit(Node* node, const Affine& parent, float alpha, RenderContext& ctx);
    void BeginMapping();
    void ApplyClip();
    void EvictTextures();
    Vec2 Px(Vec2 canvas) const { return {offX_ + (canvas.x + halfW_) * scale_, offY_ + (halfH_ - canvas.y) * scale_}; }
    // Submits a textured or solid quad; axis-aligned quads go through RenderCopy for crisp pixel edges.
    void Quad(SDL_Texture* tex, const Vec2 px[4], const Vec2 uv[4], Color c, int texW, int texH);
    // Submissions of the frame.
    void PushFill(const int rect[4], const uint8_t rgba[4]);
    void PushCopy(SDL_Texture* tex, const int src[4], const int dst[4], const uint8_t rgba[4], int flip, bool blend);
    void PushClipState();
    bool Visible(int x, int y, int w, int h) const;

    struct CacheEntry {
        SDL_Texture* texture = nullptr;
        SDL_Surface* surface = nullptr;  // software: the raster itself, which drawn-size sprites are made from
        int width = 0, height = 0;
        std::array<int, 4> meta{};
        int64_t lastUsed = 0, textureUsed = 0;
        int64_t bytes = 0;
        std::weak_ptr<const Sprite> sprite;  // for sprite entries: the cache key's owner
    };
    // A sprite composed at its drawn pixel size (software).
    struct SizedEntry {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
        bool opaque = false;
        int64_t lastUsed = 0;
        std::weak_ptr<const Sprite> sprite;
    };
    // One rectangle of a raster stretched into a rectangle of a drawn-size sprite.
    struct Piece {
        int sx, sy, sw, sh, dx, dy, dw, dh;
    };
    TextureRef Touch(CacheEntry& e);
    CacheEntry* FindSpriteEntry(const std::string& key, const SpritePtr& sprite);
    CacheEntry* SpriteRaster(const SpritePtr& sprite, float pixelW, float pixelH, bool exact);
    const SizedEntry* SizedSprite(const SpritePtr& sprite, const CacheEntry& raster, int w, int h, const Piece* pieces,
                                  int count, Color tint, int flip);
    void PushSized(const SizedEntry& e, int x, int y, Color tint);
    SDL_Texture* MakeTexture(SDL_Surface* s);
    void Discard(SDL_Texture* t);
    bool CachingActive() const { return caching_ && software_; }

    mutable SDL_Renderer* sdl_ = nullptr;
    mutable SDL_Surface* surface_ = nullptr;
    bool software_ = false;
    bool offscreen_ = false;
    int offscreenW_ = 0, offscreenH_ = 0;
    // Window frames: a frame whose submissions equal those on screen is skipped.
    uint64_t shownFingerprint_ = 0;
    bool shownValid_ = false;
    bool lastPresented_ = false;
    int64_t presents_ = 0;
    bool drawEveryFrame_ = false;
    Engine* engine_ = nullptr;
    std::shared_ptr<Renderer*> self_;  // hooks hold a weak copy, so a destroyed renderer is skipped

    // Mapping of the frame being drawn.
    float scale_ = 1, offX_ = 0, offY_ = 0, halfW_ = 360, halfH_ = 640;
    std::vector<Rect> clips_;  // pixel rectangles (x, y, w, h), top-left origin

    std::unordered_map<std::string, CacheEntry> cache_;
    int64_t frame_ = 0;
    int64_t cacheBytes_ = 0;
    std::unordered_map<std::string, SizedEntry> sized_;
    // A drawn size is composed once it is asked for in two frames running (not on every step of a tween).
    std::unordered_map<std::string, int64_t> sizedWanted_;
    int64_t sizedBytes_ = 0;
    int64_t sizedBudget_ = 64ll << 20;
    bool caching_ = true;
    std::vector<SDL_Texture*> graveyard_;  // textures dropped while the frame's submissions may still use them
    uint64_t nextTextureId_ = 0;
    int lastOutW_ = 0, lastOutH_ = 0;
    std::unique_ptr<Frame> list_;
    SDL_Texture* dot_ = nullptr;
    SDL_Texture* ramp_ = nullptr;
    Stats stats_;
};

}  // namespace engine
