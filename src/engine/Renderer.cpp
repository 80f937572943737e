/*
 * Draws the scene graph through SDL in two steps: Visit walks the scene root and then the
 * persistent root, and the graphics it meets call RenderContext, whose primitives only append
 * hashed commands to a Frame; Execute then replays that list. The hashes let an unchanged window
 * frame be skipped and let the unchanged start of a frame come back from a kept picture. Sprites
 * pass through a raster cache and, in software, a second cache of sprites composed at their drawn
 * size. Commands hold raw texture pointers, so dropped textures wait in a graveyard until the
 * commands are gone. A frame must run Record, Execute, EndFrame in that order, with the
 * canvas-to-pixel mapping set before anything is drawn.
 */
#include "engine/Renderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/RectMask.h"

namespace engine {
namespace {

// The renderer created last. The destructor clears it only when it still points to the dying
// object, so destroying an older renderer leaves a newer one current.
Renderer* gCurrent = nullptr;

// Limit for cache_ alone, 201,326,592 bytes; the drawn-size sprites have their own limit in
// sizedBudget_.
constexpr int64_t kCacheBudgetBytes = 192ll << 20;
constexpr int64_t kStaleFrames = 600;     // a texture unused this long is dropped...
// With a sweep each 120 frames, an unused texture goes when it has been idle for 600 to 719
// frames.
constexpr int64_t kSweepInterval = 120;   // ...at the next sweep
// Largest side a raster is asked for. A sprite drawn larger is stretched up from it.
constexpr int kMaxTextureSide = 4096;

// Raster sizes are rounded up to a few steps per octave, so a sprite drawn at slowly changing
// sizes (tweens) is not rasterised every frame.
int SizeBucket(float needed) {
    // For example 100.2 gives n = 101, p = 128 and a step of 16, so the result is 112; 300 gives p
    // = 512, a step of 64 and the result 320. Sizes between two steps share one raster, which is
    // no smaller than what was needed until the cap is reached.
    int n = int(std::ceil(needed));
    if (n <= 16) return 16;
    int p = 1;
    while (p < n) p <<= 1;
    // Below p = 128 an eighth of the octave would be less than 16 pixels, so the step stays at 16.
    int step = std::max(16, p / 8);
    return std::min(kMaxTextureSide, (n + step - 1) / step * step);
}

SDL_Color ToSdl(Color c) { return SDL_Color{c.R8(), c.G8(), c.B8(), c.A8()}; }

// An address is unique only while its object lives, so a key built from it has to be checked
// against the entry's weak reference, as FindSpriteEntry does.
std::string PtrKey(const void* p) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%p", p);
    return buf;
}

// The same tolerance serves pixel positions and texture coordinates.
bool Near(float a, float b) { return std::fabs(a - b) < 0.01f; }

// FNV-1a over bytes: cheap fingerprints of submissions.
constexpr uint64_t kHashSeed = 1469598103934665603ull;
// Takes the running hash as `h`, so calls can be chained over several values. The order of the
// values matters.
uint64_t HashBytes(uint64_t h, const void* data, size_t bytes) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < bytes; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}
// Hashes the raw bytes of `v`. That suits plain values; a type that points to its data would be
// hashed by address, and padding bytes would count too.
template <class T> uint64_t HashOf(uint64_t h, const T& v) { return HashBytes(h, &v, sizeof v); }

// The pixel rectangle an axis-aligned quad covers and the texel rectangle it shows (corners 0
// bottom-left, 1 bottom-right, 2 top-right, 3 top-left of the quad's own space). False when the
// quad is not axis-aligned; an empty `dst` when it covers no pixel.
bool SnapQuad(const Vec2 px[4], const Vec2 uv[4], int texW, int texH, SDL_Rect& src, SDL_Rect& dst, int& flip) {
    // Both the texture corners and the pixel corners must form upright rectangles. A quarter turn
    // fails the pixel test and is left to the caller's path for rotated quads.
    bool uvAligned = Near(uv[0].y, uv[1].y) && Near(uv[3].y, uv[2].y) && Near(uv[0].x, uv[3].x) &&
                     Near(uv[1].x, uv[2].x);
    bool axisAligned = uvAligned && Near(px[0].y, px[1].y) && Near(px[3].y, px[2].y) && Near(px[0].x, px[3].x) &&
                       Near(px[1].x, px[2].x);
    if (!axisAligned) return false;
    float minx = std::min(px[0].x, px[1].x), maxx = std::max(px[0].x, px[1].x);
    float miny = std::min(px[0].y, px[3].y), maxy = std::max(px[0].y, px[3].y);
    // Snapping both edges (not x and width) keeps neighbouring quads seamless.
    int x0 = int(std::lround(minx)), x1 = int(std::lround(maxx));
    int y0 = int(std::lround(miny)), y1 = int(std::lround(maxy));
    // A thin quad may round to nothing. From 10.6 to 11.0 both edges round to 11, but the width of
    // 0.4 is over 0.3, so it gets the pixel 11 to 12. A width of 0.2 stays empty and the callers
    // skip it.
    if (x1 == x0 && maxx - minx > 0.3f) x1 = x0 + 1;
    if (y1 == y0 && maxy - miny > 0.3f) y1 = y0 + 1;
    dst = {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    // Which texture corner lands top-left decides the flips.
    bool flipH = (px[1].x < px[0].x) != (uv[1].x < uv[0].x);
    // Pixel y and texture v both grow downwards. In the upright case corner 3 is above corner 0 in
    // both, the two comparisons agree and nothing flips. A mirrored node showing mirrored
    // coordinates cancels out the same way.
    bool flipV = (px[3].y > px[0].y) != (uv[3].y > uv[0].y);
    flip = (flipH ? SDL_FLIP_HORIZONTAL : 0) | (flipV ? SDL_FLIP_VERTICAL : 0);
    float u0 = std::min(uv[0].x, uv[1].x), u1 = std::max(uv[0].x, uv[1].x);
    float v0 = std::min(uv[0].y, uv[3].y), v1 = std::max(uv[0].y, uv[3].y);
    int sx0 = int(std::lround(u0 * texW)), sx1 = int(std::lround(u1 * texW));
    int sy0 = int(std::lround(v0 * texH)), sy1 = int(std::lround(v1 * texH));
    // At least one texel is read, and it stays inside the texture. With texW = 64 and both edges
    // at u = 1, sx0 starts at 64, sx1 becomes 64 and sx0 moves back to 63.
    if (sx1 <= sx0) sx1 = std::min(texW, sx0 + 1), sx0 = sx1 - 1;
    if (sy1 <= sy0) sy1 = std::min(texH, sy0 + 1), sy0 = sy1 - 1;
    src = {sx0, sy0, sx1 - sx0, sy1 - sy0};
    // A texture drawn at its own size (text) stays unscaled where rounding would stretch it by a pixel.
    if (dst.w == src.w + 1 || dst.w + 1 == src.w)
        if (std::fabs((maxx - minx) - float(src.w)) < 0.01f) dst.w = src.w;
    // For example 20 texel rows drawn from y = -0.5 to 19.5 round to -1 and 20, which is 21 rows.
    // The true height equals the source height, so dst.h goes back to 20 and the rows are copied
    // without scaling.
    if (dst.h == src.h + 1 || dst.h + 1 == src.h)
        if (std::fabs((maxy - miny) - float(src.h)) < 0.01f) dst.h = src.h;
    return true;
}

// Keys built this way are binary. The explicit length lets them hold zero bytes.
void AppendBytes(std::string& key, const void* data, size_t bytes) {
    key.append(static_cast<const char*>(data), bytes);
}

// Rectangles that do not meet give a size of zero, not a negative one, which is what ClipEmpty and
// PushClipState test for.
Rect Intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

// Screenshots: libpng at a low compression level with the Sub filter. The frames are flat colours
// and gradients, which Sub already shrinks well; the default level spent most of a screenshot
// compressing.
// libpng reports a failure by longjmp back here; the function holds nothing that would need unwinding
// (the browser build's exceptions and setjmp may not meet in one function).
bool WritePngRows(png_structp png, png_infop info, FILE* f, const PixelBuffer& px) {
    // Returns 0 when first reached and non-zero when libpng jumps back after an error. It has to
    // come before the libpng calls below, since they may jump.
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, f);
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_IHDR(png, info, png_uint_32(px.width), png_uint_32(px.height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    // The header goes out first. The channel order set next applies to the pixel rows, so it must
    // be in place before the first png_write_row.
    png_write_info(png, info);
    // ARGB words in memory are B, G, R, A bytes on little-endian machines.
    if (SDL_BYTEORDER == SDL_LIL_ENDIAN) png_set_bgr(png);
    else png_set_swap_alpha(png);
    const uint32_t* rows = px.argb.data();
    // Rows are packed without padding, so row y starts at y * width words; the product is taken in
    // size_t so that it cannot overflow an int.
    for (int y = 0; y < px.height; ++y)
        png_write_row(png, reinterpret_cast<png_const_bytep>(rows + size_t(y) * size_t(px.width)));
    png_write_end(png, nullptr);
    return true;
}

// Returns true only when the file has also been closed without error. On each failure the libpng
// structures and the file are released and `error` is filled in.
bool WritePng(const std::string& path, const PixelBuffer& px, std::string& error) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return error = "cannot write '" + path + "': " + std::strerror(errno), false;
    // Without callbacks of our own, libpng's default error handler jumps to the setjmp point in
    // WritePngRows.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        // `png` itself may be null here; libpng's destroy call accepts that. There is no info
        // structure to pass in this branch.
        png_destroy_write_struct(&png, nullptr);
        std::fclose(f);
        return error = "out of memory", false;
    }
    if (!WritePngRows(png, info, f, px)) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return error = "cannot write '" + path + "'", false;
    }
    png_destroy_write_struct(&png, &info);
    // Buffered data may reach the disk only at the close, so a full disk can show up here first.
    // Without the check a truncated file would count as written.
    if (std::fclose(f) != 0) return error = "cannot write '" + path + "': " + std::strerror(errno), false;
    return true;
}

// Over its budget, a cache drops its least recently drawn entries (none drawn this frame) until it is
// down to three quarters of it. `bytes` is the cache's running total, which `drop` lowers.
template <class Map, class Drop>
void TrimToBudget(Map& map, const int64_t& bytes, int64_t budget, int64_t frame, Drop drop) {
    // `bytes` is a reference to the running total, so it falls as `drop` runs and the loop below
    // sees each change.
    if (bytes <= budget) return;
    // The keys are copied out first because dropping erases from the map, which must not happen
    // while it is being walked.
    std::vector<std::pair<int64_t, std::string>> order;
    // Entries used this frame are left out. A single frame that needs more than the budget
    // therefore keeps the cache above it.
    for (auto& [key, entry] : map)
        if (entry.lastUsed < frame) order.emplace_back(entry.lastUsed, key);
    std::sort(order.begin(), order.end());
    for (auto& [used, key] : order) {
        // Stopping at three quarters leaves room: with 192 MiB allowed it trims to 144 MiB, so the
        // next few new textures do not set off another sort.
        if (bytes <= budget * 3 / 4) break;
        drop(map.find(key));
    }
}
}  // namespace

// ---------------------------------------------------------------- the frame's submissions

struct Renderer::Frame {
    enum Kind : uint8_t { Fill, Copy, CopyEx, Geometry, Clip };
    struct Cmd {
        // Decides which of the fields below mean anything; Execute reads them by kind.
        Kind kind = Fill;
        uint8_t flip = 0;
        bool blend = true;
        SDL_Color color{};
        SDL_Texture* texture = nullptr;
        SDL_Rect src{}, dst{};  // Clip: dst, w < 0 for none
        // Used by CopyEx alone: the rectangle before rotation, in fractional pixels.
        SDL_FRect fdst{};
        double angle = 0;
        uint32_t v0 = 0, vn = 0, i0 = 0, in = 0;  // Geometry: ranges of `verts` and `idx`
        // Fingerprint of what the command draws, with its texture counted by serial number. Each
        // field that changes the pixels must go into it, or a change would pass unnoticed and the
        // old picture would stay on screen.
        uint64_t hash = 0;
    };
    std::vector<Cmd> cmds;
    // Shared by the frame's Geometry commands. Commands store offsets, not pointers, because these
    // vectors may move while they grow.
    std::vector<SDL_Vertex> verts;
    std::vector<int> idx;
    uint64_t base = 0;  // output size and clear colour

    // What the last drawn frame was made of, and the kept picture of its first `keepCount` submissions.
    std::vector<uint64_t> lastHashes;
    // The `base` that belongs to lastHashes. When it differs from the new frame's, no command
    // counts as unchanged.
    uint64_t lastBase = 0;
    SDL_Texture* keep = nullptr;
    int keepW = 0, keepH = 0;
    size_t keepCount = 0;
    // keepCount and the pixels in `keep` mean something only while this is true.
    bool keepValid = false;
    // How much of the start stayed the same over the last frames: the kept picture grows to the least.
    static constexpr size_t kStableFrames = 30;
    // A ring of the last 30 matching lengths; its smallest value is the part of the frame that
    // held still for all of them.
    std::array<size_t, kStableFrames> stable{};
    // Counts drawn frames since the last reset. Until it reaches 30 the ring is not full and its
    // minimum is not used.
    size_t stableSeen = 0;

    // Also forgets the last frame's hashes, so the next frame matches nothing and is drawn in
    // full. The picture is destroyed at once rather than through the graveyard, because no command
    // refers to it.
    void DropKeep() {
        if (keep) SDL_DestroyTexture(keep);
        keep = nullptr;
        keepValid = false;
        keepCount = 0;
        lastHashes.clear();
        stableSeen = 0;
    }
};

Renderer::Renderer() : list_(std::make_unique<Frame>()) {}

// ---------------------------------------------------------------- creation

bool Renderer::Init(SDL_Renderer* sdl, SDL_Surface* surface, bool software) {
    sdl_ = sdl;
    surface_ = surface;
    software_ = software;
    SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
    // A shared slot holding this object's address. The destructor sets it to null, which is how
    // the hook made by Attach learns that the renderer is gone.
    self_ = std::make_shared<Renderer*>(this);
    gCurrent = this;
    return true;
}

// Tries an accelerated renderer with vsync first, then SDL's software one. Returns null for a null
// window or when both fail.
std::unique_ptr<Renderer> Renderer::CreateForWindow(SDL_Window* window) {
    if (!window) return nullptr;
    SDL_Renderer* sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    bool software = false;
    if (!sdl) {
        LogWarning(std::string("renderer: no accelerated renderer (") + SDL_GetError() + "), using software");
        sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        software = true;
    }
    if (!sdl) {
        LogError(std::string("renderer: cannot create a renderer: ") + SDL_GetError());
        return nullptr;
    }
    SDL_RendererInfo info{};
    // The flags SDL reports replace the guess made above. software_ must be right, since it
    // decides whether SpriteRaster keeps pixels or makes a texture.
    if (SDL_GetRendererInfo(sdl, &info) == 0) software = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    std::unique_ptr<Renderer> r(new Renderer());
    r->Init(sdl, nullptr, software);
    // Makes the hook added by Attach call RenderFrame each time the render phase comes round.
    r->drawEveryFrame_ = true;
    return r;
}

// Makes no SDL object yet; EnsureTarget does that on the first draw. Sides are held to 1 to 8192
// pixels, at most 256 MiB of surface.
std::unique_ptr<Renderer> Renderer::CreateOffscreen(int width, int height) {
    std::unique_ptr<Renderer> r(new Renderer());
    r->offscreen_ = true;
    r->offscreenW_ = std::clamp(width, 1, 8192);
    r->offscreenH_ = std::clamp(height, 1, 8192);
    r->software_ = true;
    // Init is not run on this path, so the slot and the current renderer are set here as well.
    r->self_ = std::make_shared<Renderer*>(r.get());
    gCurrent = r.get();
    return r;
}

// A headless game may never draw: its 720 x 1280 surface (3.5 MB) waits for the first screenshot.
bool Renderer::EnsureTarget() const {
    // An existing renderer is simply reused. Without one, only an offscreen renderer can make its
    // own.
    if (sdl_ || !offscreen_) return sdl_ != nullptr;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, offscreenW_, offscreenH_, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        LogError(std::string("renderer: cannot create the offscreen surface: ") + SDL_GetError());
        return false;
    }
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    if (!sdl) {
        LogError(std::string("renderer: cannot create the software renderer: ") + SDL_GetError());
        // The renderer and the surface become members only when both exist. After a failure
        // nothing is left over, and the next call tries again.
        SDL_FreeSurface(surface);
        return false;
    }
    sdl_ = sdl;
    surface_ = surface;
    SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
    return true;
}

// Order matters: textures go before the renderer that made them, and the surface goes last because
// the software renderer draws into it without owning it.
Renderer::~Renderer() {
    // With no commands left, ClearTextureCache destroys the dropped textures at once instead of
    // leaving them in the graveyard.
    list_->cmds.clear();
    ClearTextureCache();
    if (dot_) SDL_DestroyTexture(dot_);
    if (ramp_) SDL_DestroyTexture(ramp_);
    if (sdl_) SDL_DestroyRenderer(sdl_);
    if (surface_) SDL_FreeSurface(surface_);
    if (self_) *self_ = nullptr;
    if (gCurrent == this) gCurrent = nullptr;
}

Renderer* Renderer::Current() { return gCurrent; }

// Call it between frames. While commands are recorded, ClearTextureCache leaves the dropped
// textures in the graveyard, and they must not outlive the renderer destroyed below.
void Renderer::ResizeOffscreen(int width, int height) {
    if (!offscreen_) return;
    width = std::clamp(width, 1, 8192);
    height = std::clamp(height, 1, 8192);
    if (width == offscreenW_ && height == offscreenH_) return;
    offscreenW_ = width;
    offscreenH_ = height;
    if (!sdl_) return;  // made at the new size when first drawn
    // Textures belong to the old renderer.
    ClearTextureCache();
    if (dot_) SDL_DestroyTexture(dot_);
    if (ramp_) SDL_DestroyTexture(ramp_);
    dot_ = ramp_ = nullptr;
    SDL_DestroyRenderer(sdl_);
    SDL_FreeSurface(surface_);
    sdl_ = nullptr;
    surface_ = nullptr;
    // A failure is logged and leaves sdl_ null, so the next draw tries again through EnsureTarget.
    EnsureTarget();
}

// The hook keeps a weak reference, so the engine may hold it longer than the renderer lives: then
// either the lock fails or the slot holds null. self_ must be set before this call, which both
// create functions see to.
void Renderer::Attach(Engine& engine) {
    std::weak_ptr<Renderer*> weak = self_;
    engine.AddHook(FramePhase::Render, [weak] {
        auto slot = weak.lock();
        if (!slot || !*slot) return;
        if ((*slot)->drawEveryFrame_) (*slot)->RenderFrame();
    });
}

// A window is asked each time, so a resize shows up at the next Record. The offscreen size is
// known without SDL and works before the surface exists.
int Renderer::OutputWidth() const {
    if (offscreen_) return offscreenW_;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(sdl_, &w, &h);
    return w;
}

int Renderer::OutputHeight() const {
    if (offscreen_) return offscreenH_;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(sdl_, &w, &h);
    return h;
}

// ---------------------------------------------------------------- mapping

void Renderer::BeginMapping() {
    // The canvas is fitted whole into the output and centred. A 720 x 1280 canvas on 1920 x 1080
    // gets the scale min(2.667, 0.84375) = 0.84375; it is then 607.5 pixels wide, so offX_ is
    // 656.25 and offY_ is 0.
    Vec2 canvas = Engine::Current() ? Engine::Current()->CanvasSize() : Vec2{720, 1280};
    int ow = OutputWidth(), oh = OutputHeight();
    if (canvas.x <= 0 || canvas.y <= 0) canvas = {720, 1280};
    scale_ = std::min(float(ow) / canvas.x, float(oh) / canvas.y);
    // Written as a negated test so that it also catches a scale that is not a number. An output of
    // zero size would otherwise make PixelToCanvas divide by zero.
    if (!(scale_ > 0)) scale_ = 1;
    offX_ = (float(ow) - canvas.x * scale_) * 0.5f;
    offY_ = (float(oh) - canvas.y * scale_) * 0.5f;
    // Canvas coordinates have their origin in the middle, so half the size is added or taken away
    // when converting.
    halfW_ = canvas.x * 0.5f;
    halfH_ = canvas.y * 0.5f;
}

// May be called outside a frame, so the mapping is worked out afresh from the present output and
// canvas sizes.
float Renderer::PixelScale() const {
    const_cast<Renderer*>(this)->BeginMapping();
    return scale_;
}

Vec2 Renderer::CanvasToPixel(Vec2 canvas) const {
    const_cast<Renderer*>(this)->BeginMapping();
    return Px(canvas);
}

// Pixel y runs down and canvas y runs up, hence the subtraction from halfH_. For a 720 x 1280
// canvas on 1080 x 1920 the scale is 1.5, and pixel (0, 0) is canvas (-360, 640).
Vec2 Renderer::PixelToCanvas(Vec2 pixel) const {
    const_cast<Renderer*>(this)->BeginMapping();
    return {(pixel.x - offX_) / scale_ - halfW_, halfH_ - (pixel.y - offY_) / scale_};
}

// Needs no refresh, unlike the renderer's own method: Record sets the mapping before it makes the
// context.
float RenderContext::PixelScale() const { return r_.scale_; }

// ---------------------------------------------------------------- frame

void Renderer::SetDrawCaching(bool on) {
    // A real change drops the textures and the kept picture, so the next frame starts from
    // nothing. Setting the same value again costs nothing.
    if (on == caching_) return;
    caching_ = on;
    ClearTextureCache();
}

void Renderer::Record() {
    // Counted up before anything is drawn, because the use stamps and the two-frame wait in
    // SizedSprite compare against this number.
    ++frame_;
    stats_ = {};
    clips_.clear();
    Frame& f = *list_;
    // Emptied before the size check below, so that ClearTextureCache finds no commands and can
    // destroy the old textures immediately.
    f.cmds.clear();
    f.verts.clear();
    f.idx.clear();
    int size[2] = {OutputWidth(), OutputHeight()};
    // Rasters, texts and drawn-size sprites are made for one output size (the window was resized).
    if ((lastOutW_ || lastOutH_) && (size[0] != lastOutW_ || size[1] != lastOutH_)) ClearTextureCache();
    // Visible uses these as the output's edges, so they must be set before Visit.
    lastOutW_ = size[0];
    lastOutH_ = size[1];
    // Starts the frame's fingerprint. A new output size or clear colour changes it, and then
    // neither the frame skip nor the kept picture applies.
    f.base = HashOf(HashOf(kHashSeed, size), clearColor);
    BeginMapping();
    Engine* e = Engine::Current();
    if (e) {
        RenderContext ctx(*this);
        // The persistent root comes second, so its nodes are drawn over the scene.
        for (Node* root : {e->SceneRoot(), e->PersistentRoot()})
            if (root) Visit(root, Affine{}, 1.f, ctx);
    }
    // Visit pairs its own pushes and pops. This undoes a clip that a graphic left pushed and
    // records that clipping is off.
    if (!clips_.empty()) {
        clips_.clear();
        PushClipState();
    }
}

// Replays the recorded commands, drawing as few as it can. With caching on, it starts from the
// kept picture, or else from the last opaque command that covers the output, or else from a
// cleared output.
void Renderer::Execute() {
    Frame& f = *list_;
    const size_t n = f.cmds.size();
    stats_.batches = int(n);
    const int W = OutputWidth(), H = OutputHeight();
    auto clear = [&] {
        SDL_RenderSetClipRect(sdl_, nullptr);
        SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(sdl_, clearColor.R8(), clearColor.G8(), clearColor.B8(), clearColor.A8());
        SDL_RenderClear(sdl_);
    };
    // Draws the half-open range [from, to). stats_.drawn counts what really ran, while
    // stats_.batches holds the number recorded.
    auto run = [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) {
            const Frame::Cmd& c = f.cmds[i];
            switch (c.kind) {
                case Frame::Fill:
                    SDL_SetRenderDrawColor(sdl_, c.color.r, c.color.g, c.color.b, c.color.a);
                    // Opaque fills need no blending (much cheaper in the software renderer).
                    if (!c.blend) SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
                    SDL_RenderFillRect(sdl_, &c.dst);
                    if (!c.blend) SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
                    break;
                case Frame::Copy:
                    // Colour, alpha and blend mode are stored on the texture itself, and one
                    // texture can serve several commands, so they are set before each copy.
                    SDL_SetTextureColorMod(c.texture, c.color.r, c.color.g, c.color.b);
                    SDL_SetTextureAlphaMod(c.texture, c.color.a);
                    SDL_SetTextureBlendMode(c.texture, c.blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
                    if (c.flip)
                        SDL_RenderCopyEx(sdl_, c.texture, &c.src, &c.dst, 0, nullptr, SDL_RendererFlip(c.flip));
                    else
                        SDL_RenderCopy(sdl_, c.texture, &c.src, &c.dst);
                    break;
                case Frame::CopyEx:
                    SDL_SetTextureColorMod(c.texture, c.color.r, c.color.g, c.color.b);
                    SDL_SetTextureAlphaMod(c.texture, c.color.a);
                    SDL_SetTextureBlendMode(c.texture, SDL_BLENDMODE_BLEND);
                    // A null centre makes SDL rotate about the middle of the rectangle, which is
                    // how Quad lays out fdst.
                    SDL_RenderCopyExF(sdl_, c.texture, &c.src, &c.fdst, c.angle, nullptr, SDL_RendererFlip(c.flip));
                    break;
                case Frame::Geometry:
                    // The pointers are formed only now, when the vectors no longer grow. Indices
                    // count from the command's own first vertex.
                    SDL_RenderGeometry(sdl_, c.texture, f.verts.data() + c.v0, int(c.vn), f.idx.data() + c.i0,
                                       int(c.in));
                    break;
                case Frame::Clip:
                    SDL_RenderSetClipRect(sdl_, c.dst.w < 0 ? nullptr : &c.dst);
                    break;
            }
        }
        stats_.drawn += int(to - from);
    };
    SDL_RenderSetClipRect(sdl_, nullptr);
    // Saves the hashes that the next drawn frame is compared with. The commands themselves are
    // cleared in EndFrame.
    auto remember = [&] {
        f.lastHashes.resize(n);
        for (size_t i = 0; i < n; ++i) f.lastHashes[i] = f.cmds[i].hash;
        f.lastBase = f.base;
    };
    if (!CachingActive()) {
        clear();
        run(0, n);
        SDL_RenderSetClipRect(sdl_, nullptr);
        return;
    }

    // How much of the frame's start is the same as the last drawn frame's.
    size_t common = 0;
    // Counts equal commands from the front and stops at the first difference: with 100 commands
    // and a change in number 80, `common` is 80 even if the rest match. Order decides what covers
    // what, so later matches do not help.
    if (f.lastBase == f.base)
        while (common < n && common < f.lastHashes.size() && f.cmds[common].hash == f.lastHashes[common]) ++common;
    f.stable[f.stableSeen++ % Frame::kStableFrames] = common;
    size_t stableMin = 0;
    if (f.stableSeen >= Frame::kStableFrames)
        stableMin = *std::min_element(f.stable.begin(), f.stable.end());
    // The picture is of no use once a command inside it has changed or the output has another
    // size.
    if (f.keepValid && (f.keepCount > common || f.keepW != W || f.keepH != H)) f.keepValid = false;

    size_t from = 0;
    if (f.keepValid) {
        SDL_RenderSetClipRect(sdl_, nullptr);
        // The copy covers the whole output without blending, so no clear is needed before it.
        SDL_RenderCopy(sdl_, f.keep, nullptr, nullptr);
        from = f.keepCount;
        // The clip in force where the kept picture ends.
        for (size_t i = from; i-- > 0;)
            if (f.cmds[i].kind == Frame::Clip) {
                // The picture holds pixels but not SDL's clip state. Without this the commands
                // after it would be drawn with no clip.
                SDL_RenderSetClipRect(sdl_, f.cmds[i].dst.w < 0 ? nullptr : &f.cmds[i].dst);
                break;
            }
    } else {
        // Everything under the last opaque submission that fills the output unclipped is hidden.
        size_t cover = n;
        // Follows the clip commands while looking for a covering one. A clip at least as large as
        // the output counts as no clip.
        bool clipped = false;
        for (size_t i = 0; i < n; ++i) {
            const Frame::Cmd& c = f.cmds[i];
            if (c.kind == Frame::Clip) clipped = c.dst.w >= 0 && !(c.dst.x <= 0 && c.dst.y <= 0 && c.dst.x + c.dst.w >= W &&
                                                                 c.dst.y + c.dst.h >= H);
            else if ((c.kind == Frame::Copy || c.kind == Frame::Fill) && !c.blend && !clipped && c.dst.x <= 0 &&
                     c.dst.y <= 0 && c.dst.x + c.dst.w >= W && c.dst.y + c.dst.h >= H)
                cover = i;
        }
        // With an opaque full-size background at command 12, drawing starts at 12 and the clear is
        // skipped too. No clip has to be restored, since nothing was being cut at that command.
        if (cover < n) from = cover;
        else clear();
    }
    // Keep a picture of the start: where this frame stopped matching the last, or further once the
    // start has stayed the same for a while.
    size_t target = !f.keepValid ? common : stableMin > f.keepCount ? stableMin : 0;
    // The picture must be read back exactly when the first `target` commands are on the output, so
    // the run is split in two here. If drawing started beyond `target` at a covering command, no
    // picture is taken this time.
    if (target > 0 && target >= from) {
        run(from, target);
        from = target;
        if (!f.keep || f.keepW != W || f.keepH != H) {
            if (f.keep) SDL_DestroyTexture(f.keep);
            // A streaming texture can be locked, so the read-back writes straight into its memory.
            f.keep = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, W, H);
            if (f.keep) SDL_SetTextureBlendMode(f.keep, SDL_BLENDMODE_NONE);
            f.keepW = W;
            f.keepH = H;
        }
        void* pixels = nullptr;
        int pitch = 0;
        // Stays false unless both the lock and the read succeed. After a failure the next frame is
        // drawn without a kept picture.
        f.keepValid = false;
        if (f.keep && SDL_LockTexture(f.keep, nullptr, &pixels, &pitch) == 0) {
            f.keepValid = SDL_RenderReadPixels(sdl_, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels, pitch) == 0;
            SDL_UnlockTexture(f.keep);
        }
        f.keepCount = target;
    }
    run(from, n);
    SDL_RenderSetClipRect(sdl_, nullptr);
    // Comes last, because the comparison above still needs the previous frame's hashes.
    remember();
}

// The commands go first because they are what may still name textures in the graveyard. Eviction
// follows for the same reason.
void Renderer::EndFrame() {
    list_->cmds.clear();
    list_->verts.clear();
    list_->idx.clear();
    for (SDL_Texture* t : graveyard_) SDL_DestroyTexture(t);
    graveyard_.clear();
    EvictTextures();
    stats_.textures = int(cache_.size());
    stats_.sizedTextures = int(sized_.size());
    stats_.sizedBytes = sizedBytes_;
    // The kept picture is counted at four bytes a pixel, 3,686,400 bytes for 720 x 1280.
    stats_.textureBytes = cacheBytes_ + sizedBytes_ + (list_->keep ? int64_t(list_->keepW) * list_->keepH * 4 : 0);
}

void Renderer::DrawCanvas() {
    Record();
    Execute();
    EndFrame();
}

// Depth first: a node's own graphics are drawn before its children, and the children in order, so
// later ones cover earlier ones. `alpha` is passed by value, so what a node multiplies into it
// reaches its subtree but not its siblings.
void Renderer::Visit(Node* node, const Affine& parent, float alpha, RenderContext& ctx) {
    // A node destroyed this frame is no longer shown, though it lives until the end of the frame.
    if (!node->ActiveSelf() || node->DestroyQueued()) return;
    const RectTransform& rt = node->Rect();
    // Local to parent first, then the parent's own transform, which gives local to canvas.
    // Graphics receive it as their transform, and the children build on it.
    Affine m = parent * Affine::TRS(node->LocalPosition(), rt.localRotation, rt.localScale);

    const auto& comps = node->Components();
    // A separate pass ahead of drawing, so a group fades its node's graphics wherever it stands
    // among the components. Several groups multiply: 0.5 and 0.5 leave 0.25.
    for (auto& c : comps)
        if (c->Enabled())
            if (auto* g = dynamic_cast<const AlphaGroup*>(c.get())) alpha *= g->GroupAlpha();
    if (alpha <= 0.f) return;

    RectMask* mask = nullptr;
    for (auto& c : comps) {
        if (!c->Enabled()) continue;
        if (auto* g = dynamic_cast<Graphic*>(c.get())) {
            // Goes on with the loop instead of leaving it, so a mask later in the list is still
            // found.
            if (ctx.ClipEmpty()) continue;
            ctx.transform_ = m;
            ctx.node_ = node;
            ctx.alpha_ = alpha;
            g->Draw(ctx);
            ++stats_.graphics;
        } else if (auto* rm = dynamic_cast<RectMask*>(c.get())) {
            // Only noted here. The clip is pushed after this loop, so a mask cuts the children and
            // not the graphics of its own node.
            mask = rm;
        }
    }
    if (node->ChildCount() == 0) return;
    if (mask) {
        Rect r = node->LocalRect();
        // All four corners are transformed and their bounding box becomes the clip, because SDL
        // clips to upright rectangles. A 100 x 100 rect turned by 45 degrees clips to about 141 x
        // 141.
        Vec2 p[4] = {m.Apply({r.x, r.y}), m.Apply({r.x + r.w, r.y}), m.Apply({r.x + r.w, r.y + r.h}),
                     m.Apply({r.x, r.y + r.h})};
        float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
        for (auto& q : p) {
            x0 = std::min(x0, q.x), x1 = std::max(x1, q.x);
            y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
        }
        ctx.PushClip({x0, y0, x1 - x0, y1 - y0});
    }
    if (!ctx.ClipEmpty())
        for (size_t i = 0; i < node->ChildCount(); ++i) Visit(node->Child(i), m, alpha, ctx);
    // Must match the push above even when the children were skipped, or the following siblings
    // would stay clipped.
    if (mask) ctx.PopClip();
}

void Renderer::RenderFrame() {
    lastPresented_ = false;
    if (!EnsureTarget()) return;
    if (offscreen_) {
        DrawCanvas();
        // SDL may still hold drawing in its queue; the flush carries it into the surface.
        SDL_RenderFlush(sdl_);
        return;
    }
    // The window: nothing is drawn or presented when the frame would show what is on screen.
    Record();
    // Folds the base and the command hashes together in order, so a moved, added, removed or
    // reordered command changes the result.
    uint64_t fingerprint = list_->base;
    for (const Frame::Cmd& c : list_->cmds) fingerprint = HashOf(fingerprint, c.hash);
    if (shownValid_ && fingerprint == shownFingerprint_) {
        stats_.batches = int(list_->cmds.size());
        // Still needed on a skipped frame, to clear the commands and let eviction run. Textures
        // the frame would have used were stamped during Record, so they do not grow stale while
        // the picture stands still.
        EndFrame();
        return;
    }
    shownFingerprint_ = fingerprint;
    shownValid_ = true;
    Execute();
    SDL_RenderPresent(sdl_);
    EndFrame();
    lastPresented_ = true;
    ++presents_;
}

// Draws the canvas anew rather than reading what was last shown, and does not present it. Returns
// an empty buffer on failure.
PixelBuffer Renderer::CaptureFrame() {
    if (!EnsureTarget()) return {};
    DrawCanvas();
    PixelBuffer out;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(sdl_, &w, &h);
    if (w <= 0 || h <= 0) return out;
    out.width = w;
    out.height = h;
    out.argb.resize(size_t(w) * size_t(h));
    // The row pitch is w * 4 bytes, so the rows are packed tightly, as WritePngRows expects.
    if (SDL_RenderReadPixels(sdl_, nullptr, SDL_PIXELFORMAT_ARGB8888, out.argb.data(), w * 4) != 0) {
        LogError(std::string("renderer: cannot read the frame back: ") + SDL_GetError());
        return {};
    }
    return out;
}

// Each failure is logged and, when `error` is given, copied there as well.
bool Renderer::Screenshot(const std::string& path, std::string* error) {
    auto fail = [&](std::string msg) {
        LogError("screenshot: " + msg);
        if (error) *error = std::move(msg);
        return false;
    };
    if (path.empty()) return fail("no file name");
    PixelBuffer px = CaptureFrame();
    if (px.Empty()) return fail("the frame could not be read");
    std::string why;
    if (!WritePng(path, px, why)) return fail(why);
    return true;
}

// ---------------------------------------------------------------- texture cache

TextureRef Renderer::Touch(CacheEntry& e) {
    // Stamps both the entry and its texture. SpriteRaster stamps lastUsed alone, which lets
    // EvictTextures see that a raster is in use while its texture is not.
    e.lastUsed = e.textureUsed = frame_;
    return {e.texture, e.width, e.height, e.meta};
}

// Every texture carries a serial number, so a frame's fingerprint never mistakes a new texture at
// a freed one's address for the old one.
SDL_Texture* Renderer::MakeTexture(SDL_Surface* s) {
    // SDL copies the pixels, so the caller still owns the surface and has to free it. Null on
    // failure.
    SDL_Texture* t = SDL_CreateTextureFromSurface(sdl_, s);
    if (!t) return nullptr;
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    // Kept in the texture's user data, where TextureId reads it back for the command hashes.
    SDL_SetTextureUserData(t, reinterpret_cast<void*>(uintptr_t(++nextTextureId_)));
    return t;
}

// The frame's submissions may still name the texture: it goes at the end of the frame.
void Renderer::Discard(SDL_Texture* t) {
    // Accepts null, so callers need not check entries whose texture was not made.
    if (t) graveyard_.push_back(t);
}

void Renderer::ClearTextureCache() {
    for (auto& [k, e] : cache_) {
        Discard(e.texture);
        // Surfaces are freed on the spot, since commands refer to textures only.
        if (e.surface) SDL_FreeSurface(e.surface);
    }
    cache_.clear();
    cacheBytes_ = 0;
    for (auto& [k, e] : sized_) Discard(e.texture);
    sized_.clear();
    // Requests are forgotten too, so each drawn-size sprite starts its two-frame wait again.
    sizedWanted_.clear();
    sizedBytes_ = 0;
    list_->DropKeep();
    // Between frames nothing names the dropped textures any more.
    if (list_->cmds.empty()) {
        for (SDL_Texture* t : graveyard_) SDL_DestroyTexture(t);
        graveyard_.clear();
    }
}

void Renderer::EvictTextures() {
    // Both drop helpers keep the running byte total in step with the map and return the next
    // iterator, so a sweep can go on from there.
    auto drop = [this](auto it) {
        Discard(it->second.texture);
        if (it->second.surface) SDL_FreeSurface(it->second.surface);
        cacheBytes_ -= it->second.bytes;
        return cache_.erase(it);
    };
    auto dropSized = [this](auto it) {
        Discard(it->second.texture);
        sizedBytes_ -= int64_t(it->second.width) * it->second.height * 4;
        return sized_.erase(it);
    };
    if (frame_ % kSweepInterval == 0) {
        for (auto it = cache_.begin(); it != cache_.end();) {
            bool stale = frame_ - it->second.lastUsed >= kStaleFrames;
            // Entries from CachedTexture use the prefix "k:" and have no sprite. Their weak
            // reference is expired from the start, so the orphan test must not apply to them.
            bool spriteKey = it->first.rfind("svg:", 0) == 0 || it->first.rfind("png:", 0) == 0;
            bool orphan = spriteKey && it->second.sprite.expired();
            // The texture can go while the pixels stay, because SpriteTexture makes it again when
            // needed. A 256 x 256 entry holding both falls from 524,288 to 262,144 bytes.
            if (!stale && !orphan && it->second.surface && it->second.texture &&
                frame_ - it->second.textureUsed >= kStaleFrames) {
                // Only the drawn-size sprites made from this raster are in use.
                Discard(it->second.texture);
                it->second.texture = nullptr;
                it->second.bytes -= int64_t(it->second.width) * it->second.height * 4;
                cacheBytes_ -= int64_t(it->second.width) * it->second.height * 4;
            }
            it = stale || orphan ? drop(it) : std::next(it);
        }
        for (auto it = sized_.begin(); it != sized_.end();)
            it = frame_ - it->second.lastUsed >= kStaleFrames || it->second.sprite.expired() ? dropSized(it)
                                                                                               : std::next(it);
        // A request older than one frame can no longer complete the two-frame wait. Without this,
        // a sprite that keeps changing size would leave one key behind per size.
        for (auto it = sizedWanted_.begin(); it != sizedWanted_.end();)
            it = frame_ - it->second > 1 ? sizedWanted_.erase(it) : std::next(it);
    }
    // The budgets are checked at the end of each frame, not just on sweeps, and after the sweep
    // has dropped what is stale.
    TrimToBudget(sized_, sizedBytes_, sizedBudget_, frame_, dropSized);
    TrimToBudget(cache_, cacheBytes_, kCacheBudgetBytes, frame_, drop);
    for (SDL_Texture* t : graveyard_) SDL_DestroyTexture(t);
    graveyard_.clear();
}

// Returns null when the key is absent or belongs to a sprite that is gone. In the second case the
// old entry is removed, so the caller can store a new one under the same key.
Renderer::CacheEntry* Renderer::FindSpriteEntry(const std::string& key, const SpritePtr& sprite) {
    auto it = cache_.find(key);
    if (it == cache_.end()) return nullptr;
    // The address may have been reused by a newer sprite.
    if (it->second.sprite.lock() != sprite) {
        Discard(it->second.texture);
        if (it->second.surface) SDL_FreeSurface(it->second.surface);
        cacheBytes_ -= it->second.bytes;
        cache_.erase(it);
        return nullptr;
    }
    return &it->second;
}

TextureRef RenderContext::CachedTexture(const std::string& key,
                                       const std::function<SDL_Surface*(std::array<int, 4>& meta)>& make) {
    // The prefix keeps callers' keys apart from the "svg:" and "png:" keys in the same map.
    std::string k = "k:" + key;
    auto it = r_.cache_.find(k);
    // On a hit `make` is not called, so the key must name everything the picture depends on.
    if (it != r_.cache_.end()) return r_.Touch(it->second);
    Renderer::CacheEntry e;
    // Takes ownership of the surface `make` returns and frees it below. A null result is stored as
    // an empty entry, so a failing `make` is not called again while that entry lasts.
    if (SDL_Surface* s = make(e.meta)) {
        e.texture = r_.MakeTexture(s);
        if (e.texture) {
            e.width = s->w;
            e.height = s->h;
            e.bytes = int64_t(e.width) * e.height * 4;
            r_.cacheBytes_ += e.bytes;
        }
        SDL_FreeSurface(s);
    }
    return r_.Touch(r_.cache_[k] = e);
}

// The raster of a sprite for a drawn size (SVG at a size step, PNG as decoded). The software renderer
// keeps the raster's pixels too, to compose drawn-size sprites from; the texture is made on first use.
Renderer::CacheEntry* Renderer::SpriteRaster(const SpritePtr& sprite, float pixelW, float pixelH, bool exact) {
    if (!sprite) return nullptr;
    std::string key;
    int reqW = 0, reqH = 0;
    if (sprite->kind == Sprite::Kind::Png) {
        // The drawn size is not part of the key: a PNG has one raster, however large it is drawn.
        key = "png:" + PtrKey(sprite.get());
    } else {
        float nw = sprite->size.x, nh = sprite->size.y;
        if (nw > 0 && nh > 0) {
            // The larger of the two ratios is used, so neither direction falls short. A 100 x 50
            // sprite drawn at 150 x 100 gets the scale 2, a long side of 200 and, through
            // SizeBucket, a raster 224 wide.
            float scale = std::max(std::fabs(pixelW) / nw, std::fabs(pixelH) / nh);
            float side = (nw >= nh ? nw : nh) * scale;
            // The small subtraction absorbs rounding noise: a side of 64.004 gives 64 and not 65.
            int px = exact ? std::clamp(int(std::ceil(side - 0.01f)), 1, kMaxTextureSide) : SizeBucket(side);
            (nw >= nh ? reqW : reqH) = px;
        }
        // One side stays 0, which tells the SVG loader to derive it from the other and keep the
        // proportions. Both are 0 when the sprite has no size of its own.
        key = "svg:" + PtrKey(sprite.get()) + ":" + std::to_string(reqW) + "x" + std::to_string(reqH);
    }
    if (auto* e = FindSpriteEntry(key, sprite)) {
        // Only the raster is stamped here; the texture is stamped by Touch when it is really
        // drawn.
        e->lastUsed = frame_;
        return e;
    }

    CacheEntry e;
    e.sprite = sprite;
    SDL_Surface* s = nullptr;
    const auto* px = sprite->pixels.get();
    // A read-only view of the sprite's own bytes, opened only when there are no decoded pixels.
    SDL_RWops* rw = px ? nullptr : SDL_RWFromConstMem(sprite->data.data(), int(sprite->data.size()));
    // The pixel array must be large enough for the stated size before SDL is given a pointer into
    // it.
    if (px && px->width > 0 && px->height > 0 && px->argb.size() >= size_t(px->width) * size_t(px->height)) {
        // Decoded already: only wrapped (the surface borrows the sprite's pixels for the copy below).
        s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(px->argb.data()), px->width, px->height, 32,
                                               px->width * 4, SDL_PIXELFORMAT_ARGB8888);
    } else if (rw) {
        if (sprite->kind == Sprite::Kind::Png) {
            s = IMG_Load_RW(rw, 1);
        } else {
            s = IMG_LoadSizedSVG_RW(rw, reqW, reqH);
            // The SVG loader leaves the stream open, unlike IMG_Load_RW above, whose second
            // argument asks it to close it.
            SDL_RWclose(rw);
        }
    }
    if (!s) {
        LogWarning("renderer: cannot decode sprite '" + (sprite->file.empty() ? sprite->path : sprite->file) +
                   "': " + IMG_GetError());
    } else {
        e.width = s->w;
        e.height = s->h;
        if (software_) {
            // The pixels the texture would hold (textures are ARGB8888 here).
            e.surface = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
            if (e.surface) e.bytes += int64_t(e.width) * e.height * 4;
        } else {
            e.texture = MakeTexture(s);
            if (e.texture) e.bytes += int64_t(e.width) * e.height * 4;
        }
        // For a surface that only wraps the sprite's pixels this frees the wrapper and not the
        // pixels.
        SDL_FreeSurface(s);
        cacheBytes_ += e.bytes;
    }
    // Failures are cached too, so a broken sprite is reported once.
    CacheEntry& slot = cache_[key] = e;
    // A failed entry is stamped like the others, so it stays, and is not decoded again, as long as
    // something keeps trying to draw it.
    slot.lastUsed = frame_;
    return &slot;
}

TextureRef RenderContext::SpriteTexture(const SpritePtr& sprite, float pixelW, float pixelH, bool exact) {
    Renderer::CacheEntry* e = r_.SpriteRaster(sprite, pixelW, pixelH, exact);
    if (!e) return {};
    // In software the raster starts as pixels only. The first direct draw makes the texture, which
    // then counts in the totals alongside the pixels.
    if (!e->texture && e->surface) {
        e->texture = r_.MakeTexture(e->surface);
        if (e->texture) {
            e->bytes += int64_t(e->width) * e->height * 4;
            r_.cacheBytes_ += int64_t(e->width) * e->height * 4;
        }
    }
    return r_.Touch(*e);
}

// A sprite composed at the pixel size it is drawn at, with its tint's colour and its flips applied,
// so drawing it is a plain copy. Pieces of the raster are stretched as SDL's scaled copy would
// stretch them (the same linear filter), which keeps the look of drawing the raster directly. Null
// until the same size has been asked for in two frames running: a tweened size uses the raster.
const Renderer::SizedEntry* Renderer::SizedSprite(const SpritePtr& sprite, const CacheEntry& raster, int w, int h,
                                                  const Piece* pieces, int count, Color tint, int flip) {
    // Works from the raster's pixels, which are kept only by the software renderer. On null the
    // callers draw the raster itself.
    if (!raster.surface || w <= 0 || h <= 0 || w > kMaxTextureSide || h > kMaxTextureSide) return nullptr;
    SDL_Color col = ToSdl(tint);
    std::string key;
    key.reserve(32 + size_t(count) * sizeof(Piece));
    const void* id = sprite.get();
    AppendBytes(key, &id, sizeof id);
    // An SVG has several rasters, and the pieces' source rectangles refer to this one, so its size
    // belongs in the key.
    AppendBytes(key, &raster.width, sizeof raster.width);
    AppendBytes(key, &raster.height, sizeof raster.height);
    int head[3] = {w, h, flip};
    AppendBytes(key, head, sizeof head);
    // Red, green and blue only. Alpha is applied when drawing, so a fading sprite keeps using one
    // entry.
    AppendBytes(key, &col, 3);
    AppendBytes(key, pieces, sizeof(Piece) * size_t(count));
    auto it = sized_.find(key);
    if (it != sized_.end()) {
        // The key holds the sprite's address, which a newer sprite may have taken over. Then the
        // old entry is dropped and the wait starts afresh.
        if (it->second.sprite.lock() == sprite) {
            it->second.lastUsed = frame_;
            return &it->second;
        }
        Discard(it->second.texture);
        sizedBytes_ -= int64_t(it->second.width) * it->second.height * 4;
        sized_.erase(it);
    }
    // First asked in frame 10, the key is stored and null returned; asked again in frame 11, the
    // sprite is composed. If the second request comes in frame 13 instead, 10 is less than 12 and
    // the wait restarts from 13.
    auto [want, fresh] = sizedWanted_.try_emplace(key, frame_);
    if (fresh || want->second < frame_ - 1) {
        want->second = frame_;
        return nullptr;
    }
    if (want->second == frame_) return nullptr;  // asked twice in one frame: still wait for the next
    sizedWanted_.erase(want);

    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!out) return nullptr;
    SDL_Surface* src = raster.surface;
    // Copies the alpha as it is. Blending onto the new, fully transparent surface would change the
    // pixels.
    SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_NONE);
    for (int i = 0; i < count; ++i) {
        const Piece& p = pieces[i];
        SDL_Rect sr{p.sx, p.sy, p.sw, p.sh}, dr{p.dx, p.dy, p.dw, p.dh};
        if (dr.w <= 0 || dr.h <= 0 || sr.w <= 0 || sr.h <= 0) continue;
        // Equal sizes need no filter, and a plain blit keeps the texels exact.
        if (sr.w == dr.w && sr.h == dr.h) SDL_BlitSurface(src, &sr, out, &dr);
        else SDL_SoftStretchLinear(src, &sr, out, &dr);
    }
    auto* px = static_cast<uint32_t*>(out->pixels);
    const int stride = out->pitch / 4;
    // Flips act on the finished picture, so the pieces are laid out unflipped.
    if (flip & SDL_FLIP_HORIZONTAL)
        for (int y = 0; y < h; ++y) std::reverse(px + y * stride, px + y * stride + w);
    // Swaps rows from the outside in; with an odd height the middle row stays where it is.
    if (flip & SDL_FLIP_VERTICAL)
        for (int y = 0; y < h / 2; ++y) std::swap_ranges(px + y * stride, px + y * stride + w, px + (h - 1 - y) * stride);
    // The tint as SDL's colour modulation computes it.
    const bool tinted = (col.r & col.g & col.b) != 0xFF;
    // Whether each pixel has full alpha. PushSized then draws without blending, which also allows
    // Execute to treat the sprite as covering what lies beneath.
    bool opaque = true;
    for (int y = 0; y < h; ++y)
        for (uint32_t* p = px + y * stride; p < px + y * stride + w; ++p) {
            // The multiplication is done in whole numbers: a channel of 200 tinted with 128 gives
            // 200 * 128 / 255 = 100. Alpha passes through unchanged.
            uint32_t v = *p;
            if (tinted)
                v = (v & 0xFF000000u) | ((((v >> 16) & 0xFF) * col.r / 255) << 16) |
                    ((((v >> 8) & 0xFF) * col.g / 255) << 8) | ((v & 0xFF) * col.b / 255);
            *p = v;
            opaque = opaque && (v >> 24) == 0xFF;
        }
    SizedEntry e;
    e.texture = MakeTexture(out);
    SDL_FreeSurface(out);
    if (!e.texture) return nullptr;
    e.width = w;
    e.height = h;
    e.opaque = opaque;
    e.lastUsed = frame_;
    e.sprite = sprite;
    sizedBytes_ += int64_t(w) * h * 4;
    return &(sized_[key] = e);
}

// A soft white disc made on first use. It lives outside the caches, so only the destructor and
// ResizeOffscreen destroy it.
TextureRef RenderContext::DotTexture() {
    constexpr int N = 64;
    if (!r_.dot_) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, N, N, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!s) return {};
        auto* px = static_cast<uint32_t*>(s->pixels);
        // The centre is at 31.5 and the radius is 31. Alpha is full up to a distance of 29.75, one
        // half at 31 and zero from 32.25 on.
        const float c = (N - 1) * 0.5f, radius = N * 0.5f - 1.f, feather = 2.5f;
        for (int y = 0; y < N; ++y)
            for (int x = 0; x < N; ++x) {
                float d = std::hypot(x - c, y - c);
                float a = Clamp01((radius - d) / feather + 0.5f);
                // Colour is white even where alpha is 0, so the tint sets the colour and filtering
                // does not darken the rim.
                px[y * (s->pitch / 4) + x] = (uint32_t(a * 255.f + 0.5f) << 24) | 0xFFFFFFu;
            }
        r_.dot_ = r_.MakeTexture(s);
        SDL_FreeSurface(s);
        if (!r_.dot_) return {};
        SDL_SetTextureBlendMode(r_.dot_, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(r_.dot_, SDL_ScaleModeLinear);
    }
    return {r_.dot_, N, N};
}

// ---------------------------------------------------------------- primitives

// Whether a pixel rectangle shows inside the output and the clip in force.
bool Renderer::Visible(int x, int y, int w, int h) const {
    // Edges that merely touch do not count: at an output width of 720, a rectangle starting at x =
    // 720 is hidden, and so is one from -10 that is 10 wide.
    float x0 = 0, y0 = 0, x1 = float(lastOutW_), y1 = float(lastOutH_);
    if (!clips_.empty()) {
        const Rect& c = clips_.back();
        x0 = std::max(x0, c.x), y0 = std::max(y0, c.y);
        x1 = std::min(x1, c.x + c.w), y1 = std::min(y1, c.y + c.h);
    }
    return w > 0 && h > 0 && float(x + w) > x0 && float(x) < x1 && float(y + h) > y0 && float(y) < y1;
}

void Renderer::PushFill(const int rect[4], const uint8_t rgba[4]) {
    // Hidden submissions are not recorded, so changes outside the view do not alter the frame's
    // fingerprint.
    if (!Visible(rect[0], rect[1], rect[2], rect[3])) return;
    Frame::Cmd c;
    c.kind = Frame::Fill;
    c.dst = {rect[0], rect[1], rect[2], rect[3]};
    c.color = {rgba[0], rgba[1], rgba[2], rgba[3]};
    c.blend = c.color.a != 255;
    // The kind goes in first, so commands of different kinds with the same numbers get different
    // hashes.
    uint64_t h = HashOf(kHashSeed, c.kind);
    h = HashOf(h, c.dst);
    c.hash = HashOf(h, c.color);
    list_->cmds.push_back(c);
}

static uint64_t TextureId(SDL_Texture* t) {
    void* id = t ? SDL_GetTextureUserData(t) : nullptr;
    // Textures without a serial number fall back on their address, with the top bit set to keep
    // those values apart from serial numbers.
    return id ? uint64_t(reinterpret_cast<uintptr_t>(id)) : uint64_t(reinterpret_cast<uintptr_t>(t)) | (1ull << 63);
}

void Renderer::PushCopy(SDL_Texture* tex, const int src[4], const int dst[4], const uint8_t rgba[4], int flip,
                        bool blend) {
    if (!Visible(dst[0], dst[1], dst[2], dst[3])) return;
    Frame::Cmd c;
    c.kind = Frame::Copy;
    c.texture = tex;
    c.src = {src[0], src[1], src[2], src[3]};
    c.dst = {dst[0], dst[1], dst[2], dst[3]};
    c.color = {rgba[0], rgba[1], rgba[2], rgba[3]};
    c.flip = uint8_t(flip);
    // Whether the texture must be mixed with what lies below. Execute accepts only unblended
    // copies and fills as covering commands.
    c.blend = blend;
    uint64_t h = HashOf(kHashSeed, c.kind);
    h = HashOf(h, TextureId(tex));
    h = HashOf(h, c.src);
    h = HashOf(h, c.dst);
    h = HashOf(h, c.color);
    h = HashOf(h, c.flip);
    c.hash = HashOf(h, c.blend);
    list_->cmds.push_back(c);
}

// A drawn-size sprite: its tint's colour is in its pixels, only the alpha is left to apply.
void Renderer::PushSized(const SizedEntry& e, int x, int y, Color tint) {
    SDL_Color col = ToSdl(tint);
    if (col.a == 0) return;
    // White, because the tint's colour is already in the pixels and would otherwise be applied
    // twice.
    const uint8_t rgba[4] = {255, 255, 255, col.a};
    const int src[4] = {0, 0, e.width, e.height}, dst[4] = {x, y, e.width, e.height};
    PushCopy(e.texture, src, dst, rgba, 0, !(e.opaque && col.a == 255));
}

void Renderer::PushClipState() {
    Frame::Cmd c;
    c.kind = Frame::Clip;
    if (clips_.empty()) {
        // A negative width means that clipping is off; an empty clip has a width of 0 and is a
        // different state.
        c.dst = {-1, -1, -1, -1};
    } else {
        const Rect& r = clips_.back();
        if (r.w <= 0 || r.h <= 0) return;  // nothing is drawn while the clip is empty
        // The casts lose nothing: PushClip rounds the edges to whole pixels, and intersections of
        // such rectangles stay whole.
        c.dst = {int(r.x), int(r.y), int(r.w), int(r.h)};
    }
    c.hash = HashOf(HashOf(kHashSeed, c.kind), c.dst);
    list_->cmds.push_back(c);
}

// Picks the cheapest command that fits: a fill or copy for an upright quad, a rotated copy for a
// textured rectangle, and two triangles for anything else. Corners run bottom-left, bottom-right,
// top-right, top-left.
void Renderer::Quad(SDL_Texture* tex, const Vec2 px[4], const Vec2 uv[4], Color c, int texW, int texH) {
    SDL_Color col = ToSdl(c);
    if (col.a == 0) return;
    const uint8_t rgba[4] = {col.r, col.g, col.b, col.a};
    SDL_Rect src, dst;
    int flip = 0;
    if (SnapQuad(px, uv, std::max(1, texW), std::max(1, texH), src, dst, flip)) {
        if (dst.w <= 0 || dst.h <= 0) return;
        const int d[4] = {dst.x, dst.y, dst.w, dst.h};
        if (!tex) return PushFill(d, rgba);
        const int s[4] = {src.x, src.y, src.w, src.h};
        return PushCopy(tex, s, d, rgba, flip, true);
    }
    // A rotated rectangle of a whole texture region: RenderCopyEx filters it (the software renderer's
    // triangles are not filtered, which leaves rotated edges ragged).
    bool uvAligned = Near(uv[0].y, uv[1].y) && Near(uv[3].y, uv[2].y) && Near(uv[0].x, uv[3].x) &&
                     Near(uv[1].x, uv[2].x);
    // The quad's two sides as seen from its texture: along the bottom edge, and from the top-left
    // corner down to the bottom-left one.
    Vec2 e1 = px[1] - px[0], down = px[0] - px[3];
    float w = e1.Length(), h = down.Length();
    // Accepts the quad as a rectangle when its sides are within about half a degree of square and
    // the fourth corner lies less than half a pixel from where the other three put it.
    if (tex && uvAligned && w > 0.5f && h > 0.5f && std::fabs(Vec2::Dot(e1, down)) < 0.01f * w * h &&
        (px[2] - (px[1] - down)).SqrLength() < 0.25f) {
        bool flipH = uv[1].x < uv[0].x;
        bool flipV = uv[3].y > uv[0].y;
        if (Vec2::Cross(e1, down) < 0) flipV = !flipV;  // mirrored quad
        float u0 = std::min(uv[0].x, uv[1].x), u1 = std::max(uv[0].x, uv[1].x);
        float v0 = std::min(uv[0].y, uv[3].y), v1 = std::max(uv[0].y, uv[3].y);
        int sx0 = int(std::lround(u0 * texW)), sx1 = std::max(sx0 + 1, int(std::lround(u1 * texW)));
        int sy0 = int(std::lround(v0 * texH)), sy1 = std::max(sy0 + 1, int(std::lround(v1 * texH)));
        Frame::Cmd cmd;
        cmd.kind = Frame::CopyEx;
        cmd.texture = tex;
        cmd.src = {sx0, sy0, sx1 - sx0, sy1 - sy0};
        Vec2 ctr = (px[0] + px[2]) * 0.5f;
        // The unrotated rectangle with the quad's side lengths, centred on the middle of its
        // diagonal; the angle then turns it into place.
        cmd.fdst = {ctr.x - w * 0.5f, ctr.y - h * 0.5f, w, h};
        // Pixel y runs down, so a positive angle is a clockwise turn, the direction SDL uses: an
        // edge of (0, 10) gives 90 degrees.
        cmd.angle = std::atan2(e1.y, e1.x) * double(kRad2Deg);
        cmd.color = col;
        cmd.flip = uint8_t((flipH ? SDL_FLIP_HORIZONTAL : 0) | (flipV ? SDL_FLIP_VERTICAL : 0));
        uint64_t hh = HashOf(kHashSeed, cmd.kind);
        hh = HashOf(hh, TextureId(tex));
        hh = HashOf(hh, cmd.src);
        hh = HashOf(hh, cmd.fdst);
        hh = HashOf(hh, cmd.angle);
        hh = HashOf(hh, cmd.color);
        cmd.hash = HashOf(hh, cmd.flip);
        list_->cmds.push_back(cmd);
        return;
    }
    SDL_Vertex v[4];
    // Half a texel is 0.0078125 for a texture 64 wide, so u is held between that and 0.9921875.
    float hu = tex ? 0.5f / float(texW) : 0.f, hv = tex ? 0.5f / float(texH) : 0.f;  // texel centres, as above
    for (int i = 0; i < 4; ++i)
        v[i] = SDL_Vertex{{px[i].x, px[i].y}, col, {std::clamp(uv[i].x, hu, 1 - hu), std::clamp(uv[i].y, hv, 1 - hv)}};
    // Two triangles sharing the diagonal from corner 0 to corner 2.
    static const int idx[6] = {0, 1, 2, 0, 2, 3};
    Frame& f = *list_;
    Frame::Cmd cmd;
    cmd.kind = Frame::Geometry;
    cmd.texture = tex;
    cmd.v0 = uint32_t(f.verts.size());
    cmd.vn = 4;
    cmd.i0 = uint32_t(f.idx.size());
    cmd.in = 6;
    f.verts.insert(f.verts.end(), v, v + 4);
    f.idx.insert(f.idx.end(), idx, idx + 6);
    uint64_t hh = HashOf(HashOf(kHashSeed, cmd.kind), TextureId(tex));
    // Hashes the vertices themselves and not their offsets in the shared arrays, so a quad keeps
    // its hash when an earlier command adds more vertices. The indices are constant and can be
    // left out.
    cmd.hash = HashBytes(hh, v, sizeof v);
    f.cmds.push_back(cmd);
}

// `m` is used as given instead of the node's own transform, but the node's alpha is multiplied in.
// `rect` is in the space that `m` maps from.
void RenderContext::DrawTexture(const TextureRef& tex, const Affine& m, Rect rect, Color tint) {
    if (!tex) return;
    tint.a *= alpha_;
    Vec2 px[4] = {r_.Px(m.Apply({rect.x, rect.y})), r_.Px(m.Apply({rect.x + rect.w, rect.y})),
                  r_.Px(m.Apply({rect.x + rect.w, rect.y + rect.h})), r_.Px(m.Apply({rect.x, rect.y + rect.h}))};
    // v is 1 at the bottom corners because texture rows run from the top down while the rect's y
    // runs up.
    static const Vec2 uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    r_.Quad(tex.texture, px, uv, tint, tex.width, tex.height);
}

void RenderContext::DrawQuad(const Affine& m, Rect rect, Color color) {
    color.a *= alpha_;
    Vec2 px[4] = {r_.Px(m.Apply({rect.x, rect.y})), r_.Px(m.Apply({rect.x + rect.w, rect.y})),
                  r_.Px(m.Apply({rect.x + rect.w, rect.y + rect.h})), r_.Px(m.Apply({rect.x, rect.y + rect.h}))};
    static const Vec2 uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    r_.Quad(nullptr, px, uv, color, 1, 1);
}

void RenderContext::DrawSprite(const SpritePtr& sprite, const Affine& m, Rect rect, Color tint, bool flipX,
                               bool flipY) {
    // Without a sprite the rect is filled with the tint.
    if (!sprite) return DrawQuad(m, rect, tint);
    // Tests the final 8-bit alpha, so a nearly invisible sprite is skipped before a raster is made
    // for it.
    if (Color{tint.r, tint.g, tint.b, tint.a * alpha_}.A8() == 0) return;
    Vec2 sc = m.Scale();
    // The software renderer samples rotated quads without filtering: a texture at the drawn size keeps
    // their edges clean.
    bool rotated = std::fabs(m.b) > 1e-4f || std::fabs(m.c) > 1e-4f;
    // The size on screen in pixels, from which SpriteRaster chooses an SVG's raster.
    const float pixelW = rect.w * sc.x * r_.scale_, pixelH = rect.h * sc.y * r_.scale_;
    tint.a *= alpha_;
    Vec2 px[4] = {r_.Px(m.Apply({rect.x, rect.y})), r_.Px(m.Apply({rect.x + rect.w, rect.y})),
                  r_.Px(m.Apply({rect.x + rect.w, rect.y + rect.h})), r_.Px(m.Apply({rect.x, rect.y + rect.h}))};
    // Flips are expressed by swapping texture coordinates: flipX runs u from 1 to 0, and SnapQuad
    // turns that back into a flip flag.
    float u0 = flipX ? 1.f : 0.f, u1 = 1.f - u0, vb = flipY ? 0.f : 1.f, vt = 1.f - vb;
    Vec2 uv[4] = {{u0, vb}, {u1, vb}, {u1, vt}, {u0, vt}};
    if (r_.CachingActive() && !rotated) {
        Renderer::CacheEntry* raster = r_.SpriteRaster(sprite, pixelW, pixelH, false);
        if (!raster || !raster->surface) return;
        SDL_Rect src, dst;
        int flip = 0;
        if (SnapQuad(px, uv, raster->width, raster->height, src, dst, flip)) {
            if (dst.w <= 0 || dst.h <= 0) return;
            // The whole sprite as a single piece, placed at the origin of the composed picture.
            Renderer::Piece piece{src.x, src.y, src.w, src.h, 0, 0, dst.w, dst.h};
            if (auto* e = r_.SizedSprite(sprite, *raster, dst.w, dst.h, &piece, 1, tint, flip)) {
                r_.PushSized(*e, dst.x, dst.y, tint);
                return;
            }
        }
    }
    // Reached when the sprite is rotated, when caching is off, or while the drawn-size version is
    // still waiting for its second frame.
    TextureRef tex = SpriteTexture(sprite, pixelW, pixelH, rotated && r_.software_);
    if (!tex) return;
    r_.Quad(tex.texture, px, uv, tint, tex.width, tex.height);
}

void RenderContext::DrawSliced(const SpritePtr& sprite, const Affine& m, Rect rect, Color tint) {
    if (!sprite || !sprite->HasBorder() || sprite->size.x <= 0 || sprite->size.y <= 0)
        return DrawSprite(sprite, m, rect, tint);
    if (Color{tint.r, tint.g, tint.b, tint.a * alpha_}.A8() == 0) return;
    const Sprite& s = *sprite;
    float L = s.borderLeft, R = s.borderRight, B = s.borderBottom, T = s.borderTop;
    // Borders keep their natural size unless the rect is too small for both of them.
    float sx = L + R > 0 ? std::min(1.f, rect.w / (L + R)) : 1.f;
    float sy = B + T > 0 ? std::min(1.f, rect.h / (B + T)) : 1.f;
    // With borders of 20 each side and a rect 30 wide, sx is 30 / 40 = 0.75, so both borders
    // become 15 and the lines are 0, 15, 15, 30. The middle column is then empty and skipped
    // below.
    float xs[4] = {rect.x, rect.x + L * sx, rect.x + rect.w - R * sx, rect.x + rect.w};
    float ys[4] = {rect.y, rect.y + B * sy, rect.y + rect.h - T * sy, rect.y + rect.h};
    // The cuts in the texture stay at the full border widths, even when the borders are drawn
    // narrower.
    float us[4] = {0, L / s.size.x, 1 - R / s.size.x, 1};
    // Listed from bottom to top like `ys`, so v starts at 1.
    float vs[4] = {1, 1 - B / s.size.y, T / s.size.y, 0};
    // Rasterised so the borders land at screen resolution.
    Vec2 sc = m.Scale();
    float k = std::max(sc.x, sc.y) * r_.scale_ * std::max(sx, sy);
    tint.a *= alpha_;
    // Composing needs an upright, unmirrored quad; the pieces are laid out for flip 0.
    if (r_.CachingActive() && std::fabs(m.b) < 1e-4f && std::fabs(m.c) < 1e-4f && m.a > 0 && m.d > 0) {
        // The nine pieces composed once into one sprite at the drawn size, placed as they would be drawn.
        Renderer::CacheEntry* raster = r_.SpriteRaster(sprite, s.size.x * k, s.size.y * k, false);
        if (!raster || !raster->surface) return;
        Renderer::Piece pieces[9];
        int count = 0;
        // Bounds start inside out, so the first piece sets all four of them.
        int bx0 = 1 << 30, by0 = 1 << 30, bx1 = -(1 << 30), by1 = -(1 << 30);
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i) {
                // Leaves out a border that is zero wide and a middle that has no room.
                if (xs[i + 1] - xs[i] <= 0 || ys[j + 1] - ys[j] <= 0) continue;
                Vec2 px[4] = {r_.Px(m.Apply({xs[i], ys[j]})), r_.Px(m.Apply({xs[i + 1], ys[j]})),
                              r_.Px(m.Apply({xs[i + 1], ys[j + 1]})), r_.Px(m.Apply({xs[i], ys[j + 1]}))};
                Vec2 uv[4] = {{us[i], vs[j]}, {us[i + 1], vs[j]}, {us[i + 1], vs[j + 1]}, {us[i], vs[j + 1]}};
                SDL_Rect src, dst;
                int flip = 0;
                if (!SnapQuad(px, uv, raster->width, raster->height, src, dst, flip) || dst.w <= 0 || dst.h <= 0)
                    continue;
                pieces[count++] = {src.x, src.y, src.w, src.h, dst.x, dst.y, dst.w, dst.h};
                bx0 = std::min(bx0, dst.x), by0 = std::min(by0, dst.y);
                bx1 = std::max(bx1, dst.x + dst.w), by1 = std::max(by1, dst.y + dst.h);
            }
        if (count == 0) return;
        // Moves the pieces from output pixels to the composed picture's own origin. The key then
        // does not depend on the position, and a moving panel keeps its entry.
        for (int i = 0; i < count; ++i) pieces[i].dx -= bx0, pieces[i].dy -= by0;
        if (auto* e = r_.SizedSprite(sprite, *raster, bx1 - bx0, by1 - by0, pieces, count, tint, 0)) {
            r_.PushSized(*e, bx0, by0, tint);
            return;
        }
    }
    // The same nine pieces drawn straight from the raster, for transformed panels or until the
    // composed one is ready.
    TextureRef tex = SpriteTexture(sprite, s.size.x * k, s.size.y * k);
    if (!tex) return;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            if (xs[i + 1] - xs[i] <= 0 || ys[j + 1] - ys[j] <= 0) continue;
            Vec2 px[4] = {r_.Px(m.Apply({xs[i], ys[j]})), r_.Px(m.Apply({xs[i + 1], ys[j]})),
                          r_.Px(m.Apply({xs[i + 1], ys[j + 1]})), r_.Px(m.Apply({xs[i], ys[j + 1]}))};
            Vec2 uv[4] = {{us[i], vs[j]}, {us[i + 1], vs[j]}, {us[i + 1], vs[j + 1]}, {us[i], vs[j + 1]}};
            r_.Quad(tex.texture, px, uv, tint, tex.width, tex.height);
        }
}

void RenderContext::DrawFilled(const SpritePtr& sprite, const Affine& m, Rect rect, Color tint, FillMethod method,
                               int origin, float amount, bool clockwise) {
    // Zero draws nothing and one draws the plain sprite, so the code below deals only with partial
    // fills.
    amount = Clamp01(amount);
    if (amount <= 0.f) return;
    if (amount >= 1.f) return DrawSprite(sprite, m, rect, tint);
    if (Color{tint.r, tint.g, tint.b, tint.a * alpha_}.A8() == 0) return;
    // Stays empty without a sprite, and the filled part is then drawn in plain colour.
    TextureRef tex;
    if (sprite) {
        Vec2 sc = m.Scale();
        // Radial fills are triangles (unfiltered in the software renderer): rasterise at the drawn size.
        bool exact = r_.software_ && method == FillMethod::Radial360;
        tex = SpriteTexture(sprite, rect.w * sc.x * r_.scale_, rect.h * sc.y * r_.scale_, exact);
        if (!tex) return;
    }
    // Texture coordinates follow from the position in the full rect, so a partial fill shows part
    // of the sprite and does not squeeze it.
    auto uvOf = [&](Vec2 p) { return Vec2{(p.x - rect.x) / rect.w, 1.f - (p.y - rect.y) / rect.h}; };
    if (method != FillMethod::Radial360) {
        Rect part = rect;
        if (method == FillMethod::Horizontal) {
            part.w = rect.w * amount;
            // Origin 1 fills from the right, or from the top in the vertical case. A rect 200 wide
            // from x = 0 with amount 0.25 draws 150 to 200, with u from 0.75 to 1.
            if (origin == 1) part.x = rect.x + rect.w - part.w;
        } else {
            part.h = rect.h * amount;
            if (origin == 1) part.y = rect.y + rect.h - part.h;
        }
        Vec2 corners[4] = {{part.x, part.y}, {part.x + part.w, part.y}, {part.x + part.w, part.y + part.h},
                           {part.x, part.y + part.h}};
        Vec2 px[4], uv[4];
        for (int i = 0; i < 4; ++i) px[i] = r_.Px(m.Apply(corners[i])), uv[i] = uvOf(corners[i]);
        tint.a *= alpha_;
        r_.Quad(tex.texture, px, uv, tint, std::max(1, tex.width), std::max(1, tex.height));
        return;
    }
    // Radial: a fan from the centre over the wedge, cut by the rect's edges. Angles are measured in
    // the rect's normalised square, so 0.25 is always one quadrant.
    static const float kStart[4] = {-90.f, 0.f, 90.f, 180.f};  // bottom, right, top, left
    float a0 = kStart[std::clamp(origin, 0, 3)];
    float sweep = amount * 360.f;
    // Angles grow anticlockwise, as the rect's y runs up.
    float dir = clockwise ? -1.f : 1.f;
    auto edgePoint = [](float deg) {
        float r = deg * kDeg2Rad, c = std::cos(r), s = std::sin(r);
        // Scales the direction until it meets the edge of the square from -1 to 1: 45 degrees
        // gives (1, 1), and 30 degrees gives about (1, 0.577).
        float k = 1.f / std::max(std::fabs(c), std::fabs(s));
        return Vec2{c * k, s * k};
    };
    std::vector<std::pair<float, Vec2>> rim;  // (offset along the sweep, point)
    rim.emplace_back(0.f, edgePoint(a0));
    for (float corner : {45.f, 135.f, 225.f, 315.f}) {
        // How far along the sweep the corner lies. From the bottom, clockwise with amount 0.5, the
        // sweep is 180: the corner at 225 lies at 45, the one at 135 at 135, and the other two
        // fall outside. The rim runs bottom, bottom-left, top-left, top.
        float t = Repeat(dir > 0 ? corner - a0 : a0 - corner, 360.f);
        if (t > 0.f && t < sweep) rim.emplace_back(t, Vec2{corner < 90 || corner > 270 ? 1.f : -1.f,
                                                            corner < 180 ? 1.f : -1.f});
    }
    // The corners were visited by angle, not in sweep order, and a fan over unsorted points would
    // overlap itself. The end point has the largest offset, so it is added afterwards.
    std::sort(rim.begin(), rim.end(), [](auto& a, auto& b) { return a.first < b.first; });
    rim.emplace_back(sweep, edgePoint(a0 + dir * sweep));
    auto toLocal = [&](Vec2 n) { return Vec2{rect.x + (n.x + 1.f) * 0.5f * rect.w, rect.y + (n.y + 1.f) * 0.5f * rect.h}; };
    Color c{tint.r, tint.g, tint.b, tint.a};
    std::vector<DrawVertex> verts;
    std::vector<int> idx;
    Vec2 centre = toLocal({0, 0});
    verts.push_back({m.Apply(centre), uvOf(centre), c});
    for (auto& [t, n] : rim) {
        Vec2 p = toLocal(n);
        verts.push_back({m.Apply(p), uvOf(p), c});
    }
    // Each triangle joins the centre, vertex 0, to two neighbouring rim points.
    for (int i = 1; i + 1 < int(verts.size()); ++i) idx.insert(idx.end(), {0, i, i + 1});
    // The tint went in without the node's alpha, because DrawTriangles multiplies it in.
    DrawTriangles(tex.texture, verts.data(), verts.size(), idx.data(), idx.size());
}

// Positions are in canvas space, so callers apply their transform beforehand; the node's alpha is
// applied here. The vertices and indices are copied into the frame, and the caller may reuse its
// arrays at once.
void RenderContext::DrawTriangles(SDL_Texture* texture, const DrawVertex* vertices, size_t vertexCount,
                                  const int* indices, size_t indexCount) {
    if (!vertexCount || !indexCount) return;
    // Scratch space kept between calls, which saves an allocation for each shape.
    thread_local std::vector<SDL_Vertex> v;
    v.resize(vertexCount);
    bool visible = false;
    // Texture coordinates stay on texel centres: the software renderer's triangles read a coordinate
    // of exactly 1 past the last texel.
    float u0 = 0, u1 = 1, v0 = 0, v1 = 1;
    if (int tw = 0, th = 0; texture && SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th) == 0 && tw > 0 && th > 0)
        u0 = 0.5f / float(tw), u1 = 1 - u0, v0 = 0.5f / float(th), v1 = 1 - v0;
    for (size_t i = 0; i < vertexCount; ++i) {
        Color c = vertices[i].color;
        c.a *= alpha_;
        Vec2 p = r_.Px(vertices[i].pos);
        v[i] = SDL_Vertex{{p.x, p.y}, ToSdl(c),
                          {std::clamp(vertices[i].uv.x, u0, u1), std::clamp(vertices[i].uv.y, v0, v1)}};
        visible = visible || v[i].color.a > 0;
    }
    // Dropped only when all vertices are fully transparent; one visible vertex is enough for the
    // colours to blend across the shape.
    if (!visible) return;
    float x0 = v[0].position.x, x1 = x0, y0 = v[0].position.y, y1 = y0;
    for (size_t i = 1; i < vertexCount; ++i) {
        x0 = std::min(x0, v[i].position.x), x1 = std::max(x1, v[i].position.x);
        y0 = std::min(y0, v[i].position.y), y1 = std::max(y1, v[i].position.y);
    }
    if (!(x1 >= x0 && y1 >= y0)) return;  // not a number
    int bx = int(std::floor(x0)), by = int(std::floor(y0));
    // The box is rounded outwards with one pixel to spare: 10.2 to 19.5 is tested as x = 10 with a
    // width of 11.
    if (!r_.Visible(bx, by, int(std::ceil(x1)) - bx + 1, int(std::ceil(y1)) - by + 1)) return;
    Renderer::Frame& f = *r_.list_;
    Renderer::Frame::Cmd cmd;
    cmd.kind = Renderer::Frame::Geometry;
    cmd.texture = texture;
    cmd.v0 = uint32_t(f.verts.size());
    cmd.vn = uint32_t(vertexCount);
    // Indices are stored as the caller gave them, counted from this command's first vertex, which
    // is what Execute passes to SDL.
    cmd.i0 = uint32_t(f.idx.size());
    cmd.in = uint32_t(indexCount);
    f.verts.insert(f.verts.end(), v.begin(), v.begin() + long(vertexCount));
    f.idx.insert(f.idx.end(), indices, indices + indexCount);
    uint64_t h = HashOf(HashOf(kHashSeed, cmd.kind), TextureId(texture));
    h = HashBytes(h, v.data(), sizeof(SDL_Vertex) * vertexCount);
    // The indices are hashed as well, since the same vertices joined differently make another
    // shape.
    cmd.hash = HashBytes(h, indices, sizeof(int) * indexCount);
    f.cmds.push_back(cmd);
}

void RenderContext::DrawDot(Vec2 center, float radius, Color color) {
    TextureRef dot = DotTexture();
    if (!dot || radius <= 0) return;
    // The centre and radius are in canvas units, so the node's transform is not applied.
    DrawTexture(dot, Affine{}, {center.x - radius, center.y - radius, radius * 2, radius * 2}, color);
}

TextureRef RenderContext::RampTexture() {
    // Alpha rises along v; lines sample it across their feathered edges, which anti-aliases them
    // even where triangles are drawn without filtering.
    constexpr int N = 256;
    if (!r_.ramp_) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 2, N, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!s) return {};
        for (int y = 0; y < N; ++y) {
            // With 256 rows the alpha equals the row number, from 0 in the first row to 255 in the
            // last.
            uint32_t a = uint32_t(std::lround(255.0 * y / (N - 1)));
            // The pitch is in bytes and may exceed the row's own length, so the row address is
            // worked out in bytes.
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
            row[0] = row[1] = (a << 24) | 0xFFFFFFu;
        }
        r_.ramp_ = r_.MakeTexture(s);
        SDL_FreeSurface(s);
        if (!r_.ramp_) return {};
        SDL_SetTextureBlendMode(r_.ramp_, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(r_.ramp_, SDL_ScaleModeLinear);
    }
    return {r_.ramp_, 2, N};
}

void RenderContext::DrawPolyline(const Vec2* points, size_t count, float width, Color color, bool roundJoins) {
    // Points are in canvas space. A single point has no direction, so nothing is drawn for it, not
    // even a dot.
    if (count < 2 || width <= 0) return;
    TextureRef ramp = RampTexture();
    const float vOut = 0.f, vIn = 1.f;
    // One pixel of feather either side of each edge.
    float feather = 1.f / std::max(1e-3f, r_.scale_);
    float hw = width * 0.5f;
    float inner = std::max(0.f, hw - feather), outer = hw + feather;
    Color c = color;
    if (hw < feather) c.a *= hw / feather;  // hairlines: thinner reads as fainter
    // Mitred strip with four vertices per point (outer, inner, inner, outer), so translucent lines do not
    // darken where segments meet.
    thread_local std::vector<DrawVertex> verts;
    thread_local std::vector<int> idx;
    verts.clear();
    idx.clear();
    for (size_t i = 0; i < count; ++i) {
        // The end points have one neighbour, and the missing direction is left as zero.
        Vec2 dPrev = i > 0 ? (points[i] - points[i - 1]).Normalized() : Vec2{};
        Vec2 dNext = i + 1 < count ? (points[i + 1] - points[i]).Normalized() : Vec2{};
        Vec2 d = (dPrev + dNext).Normalized();
        // The sum vanishes when the line turns straight back on itself; the outgoing direction
        // then stands in for the average.
        if (d.SqrLength() == 0) d = dNext.SqrLength() > 0 ? dNext : dPrev;
        Vec2 n{-d.y, d.x};
        Vec2 ref = dNext.SqrLength() > 0 ? dNext : dPrev;
        // Cosine of half the turn between the averaged direction and the segment's own.
        float cosHalf = std::fabs(Vec2::Dot(n, Vec2{-ref.y, ref.x}));
        // A right-angle turn has cosHalf = 0.707 and k = 1.414, which keeps the strip at full
        // width round the corner. The limit of 4 stops a sharp spike from shooting far out.
        float k = cosHalf > 0.25f ? 1.f / cosHalf : 4.f;  // mitre length, limited at sharp turns
        verts.push_back({points[i] + n * (outer * k), {0.5f, vOut}, c});
        verts.push_back({points[i] + n * (inner * k), {0.5f, vIn}, c});
        verts.push_back({points[i] - n * (inner * k), {0.5f, vIn}, c});
        verts.push_back({points[i] - n * (outer * k), {0.5f, vOut}, c});
    }
    for (int i = 0; i + 1 < int(count); ++i) {
        int a = i * 4, b = a + 4;
        // Three bands per segment: fading edge, solid core, fading edge. Three points give 12
        // vertices and 2 * 18 = 36 indices.
        for (int band = 0; band < 3; ++band)
            idx.insert(idx.end(), {a + band, a + band + 1, b + band + 1, a + band, b + band + 1, b + band});
    }
    DrawTriangles(ramp.texture, verts.data(), verts.size(), idx.data(), idx.size());
    if (roundJoins)
        for (size_t i = 1; i + 1 < count; ++i) DrawDot(points[i], hw, color);
}

// ---------------------------------------------------------------- clipping

void RenderContext::PushClip(Rect canvasRect) {
    Vec2 a = r_.Px({canvasRect.x, canvasRect.y + canvasRect.h});  // top-left in pixels
    Vec2 b = r_.Px({canvasRect.x + canvasRect.w, canvasRect.y});  // bottom-right
    // Rounded in the same way as the edges in SnapQuad, so a mask and a picture of the same rect
    // end on the same pixel.
    float x0 = std::round(a.x), y0 = std::round(a.y), x1 = std::round(b.x), y1 = std::round(b.y);
    Rect px{x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
    // A nested clip can only shrink the one around it, so a child mask does not reveal what its
    // parent hides.
    if (!r_.clips_.empty()) px = Intersect(px, r_.clips_.back());
    // Pushed even when it is empty, so that each push has its pop and ClipEmpty can report it.
    r_.clips_.push_back(px);
    r_.ApplyClip();
}

void RenderContext::PopClip() {
    if (!r_.clips_.empty()) r_.clips_.pop_back();
    // Records the clip that now applies: the enclosing one, or none when the stack is empty.
    r_.ApplyClip();
}

bool RenderContext::ClipEmpty() const {
    // An empty stack means no clip at all, so everything may be drawn and the answer is false.
    return !r_.clips_.empty() && (r_.clips_.back().w <= 0 || r_.clips_.back().h <= 0);
}

void Renderer::ApplyClip() { PushClipState(); }

}  // namespace engine
