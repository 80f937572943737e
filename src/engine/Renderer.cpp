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

Renderer* gCurrent = nullptr;

constexpr int64_t kCacheBudgetBytes = 192ll << 20;
constexpr int64_t kStaleFrames = 600;     // a texture unused this long is dropped...
constexpr int64_t kSweepInterval = 120;   // ...at the next sweep
constexpr int kMaxTextureSide = 4096;

// Raster sizes are rounded up to a few steps per octave, so a sprite drawn at slowly changing
// sizes (tweens) is not rasterised every frame.
int SizeBucket(float needed) {
    int n = int(std::ceil(needed));
    if (n <= 16) return 16;
    int p = 1;
    while (p < n) p <<= 1;
    int step = std::max(16, p / 8);
    return std::min(kMaxTextureSide, (n + step - 1) / step * step);
}

SDL_Color ToSdl(Color c) { return SDL_Color{c.R8(), c.G8(), c.B8(), c.A8()}; }

std::string PtrKey(const void* p) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%p", p);
    return buf;
}

bool Near(float a, float b) { return std::fabs(a - b) < 0.01f; }

Rect Intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

// Screenshots: libpng at a low compression level with the Sub filter. The frames are flat colours
// and gradients, which Sub already shrinks well; the default level spent most of a screenshot
// compressing.
bool WritePng(const std::string& path, const PixelBuffer& px, std::string& error) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return error = "cannot write '" + path + "': " + std::strerror(errno), false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, nullptr);
        std::fclose(f);
        return error = "out of memory", false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return error = "cannot write '" + path + "'", false;
    }
    png_init_io(png, f);
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_IHDR(png, info, png_uint_32(px.width), png_uint_32(px.height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    // ARGB words in memory are B, G, R, A bytes on little-endian machines.
    if (SDL_BYTEORDER == SDL_LIL_ENDIAN) png_set_bgr(png);
    else png_set_swap_alpha(png);
    for (int y = 0; y < px.height; ++y)
        png_write_row(png, reinterpret_cast<png_const_bytep>(px.argb.data() + size_t(y) * size_t(px.width)));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    if (std::fclose(f) != 0) return error = "cannot write '" + path + "': " + std::strerror(errno), false;
    return true;
}

}  // namespace

// ---------------------------------------------------------------- creation

bool Renderer::Init(SDL_Renderer* sdl, SDL_Surface* surface, bool software) {
    sdl_ = sdl;
    surface_ = surface;
    software_ = software;
    SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
    self_ = std::make_shared<Renderer*>(this);
    gCurrent = this;
    return true;
}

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
    if (SDL_GetRendererInfo(sdl, &info) == 0) software = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    std::unique_ptr<Renderer> r(new Renderer());
    r->Init(sdl, nullptr, software);
    r->drawEveryFrame_ = true;
    return r;
}

std::unique_ptr<Renderer> Renderer::CreateOffscreen(int width, int height) {
    std::unique_ptr<Renderer> r(new Renderer());
    r->offscreen_ = true;
    r->offscreenW_ = std::clamp(width, 1, 8192);
    r->offscreenH_ = std::clamp(height, 1, 8192);
    r->software_ = true;
    r->self_ = std::make_shared<Renderer*>(r.get());
    gCurrent = r.get();
    return r;
}

// A headless game may never draw: its 720 x 1280 surface (3.5 MB) waits for the first screenshot.
bool Renderer::EnsureTarget() const {
    if (sdl_ || !offscreen_) return sdl_ != nullptr;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, offscreenW_, offscreenH_, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        LogError(std::string("renderer: cannot create the offscreen surface: ") + SDL_GetError());
        return false;
    }
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    if (!sdl) {
        LogError(std::string("renderer: cannot create the software renderer: ") + SDL_GetError());
        SDL_FreeSurface(surface);
        return false;
    }
    sdl_ = sdl;
    surface_ = surface;
    SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
    return true;
}

Renderer::~Renderer() {
    ClearTextureCache();
    if (dot_) SDL_DestroyTexture(dot_);
    if (ramp_) SDL_DestroyTexture(ramp_);
    if (sdl_) SDL_DestroyRenderer(sdl_);
    if (surface_) SDL_FreeSurface(surface_);
    if (self_) *self_ = nullptr;
    if (gCurrent == this) gCurrent = nullptr;
}

Renderer* Renderer::Current() { return gCurrent; }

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
    EnsureTarget();
}

void Renderer::Attach(Engine& engine) {
    std::weak_ptr<Renderer*> weak = self_;
    engine.AddHook(FramePhase::Render, [weak] {
        auto slot = weak.lock();
        if (!slot || !*slot) return;
        if ((*slot)->drawEveryFrame_) (*slot)->RenderFrame();
    });
}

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
    Vec2 canvas = Engine::Current() ? Engine::Current()->CanvasSize() : Vec2{720, 1280};
    int ow = OutputWidth(), oh = OutputHeight();
    if (canvas.x <= 0 || canvas.y <= 0) canvas = {720, 1280};
    scale_ = std::min(float(ow) / canvas.x, float(oh) / canvas.y);
    if (!(scale_ > 0)) scale_ = 1;
    offX_ = (float(ow) - canvas.x * scale_) * 0.5f;
    offY_ = (float(oh) - canvas.y * scale_) * 0.5f;
    halfW_ = canvas.x * 0.5f;
    halfH_ = canvas.y * 0.5f;
}

float Renderer::PixelScale() const {
    const_cast<Renderer*>(this)->BeginMapping();
    return scale_;
}

Vec2 Renderer::CanvasToPixel(Vec2 canvas) const {
    const_cast<Renderer*>(this)->BeginMapping();
    return Px(canvas);
}

Vec2 Renderer::PixelToCanvas(Vec2 pixel) const {
    const_cast<Renderer*>(this)->BeginMapping();
    return {(pixel.x - offX_) / scale_ - halfW_, halfH_ - (pixel.y - offY_) / scale_};
}

float RenderContext::PixelScale() const { return r_.scale_; }

// ---------------------------------------------------------------- frame

void Renderer::Mix(const void* data, size_t bytes) {
    // FNV-1a over the bytes: a cheap fingerprint of a frame's submissions.
    const auto* p = static_cast<const unsigned char*>(data);
    uint64_t h = fingerprint_;
    for (size_t i = 0; i < bytes; ++i) h = (h ^ p[i]) * 1099511628211ull;
    fingerprint_ = h;
}

void Renderer::DrawCanvas() {
    ++frame_;
    stats_ = {};
    clips_.clear();
    if (fingerprinting_) {
        fingerprint_ = 1469598103934665603ull;
        int size[2] = {OutputWidth(), OutputHeight()};
        Mix(size, sizeof size);
        Mix(&clearColor, sizeof clearColor);
    } else {
        SDL_RenderSetClipRect(sdl_, nullptr);
        SDL_SetRenderDrawColor(sdl_, clearColor.R8(), clearColor.G8(), clearColor.B8(), clearColor.A8());
        SDL_RenderClear(sdl_);
    }
    BeginMapping();
    Engine* e = Engine::Current();
    if (e) {
        RenderContext ctx(*this);
        for (Node* root : {e->SceneRoot(), e->PersistentRoot()})
            if (root) Visit(root, Affine{}, 1.f, ctx);
    }
    clips_.clear();
    if (!fingerprinting_) SDL_RenderSetClipRect(sdl_, nullptr);
    EvictTextures();
    stats_.textures = int(cache_.size());
    stats_.textureBytes = cacheBytes_;
}

void Renderer::Visit(Node* node, const Affine& parent, float alpha, RenderContext& ctx) {
    // A node destroyed this frame is no longer shown, though it lives until the end of the frame.
    if (!node->ActiveSelf() || node->DestroyQueued()) return;
    const RectTransform& rt = node->Rect();
    Affine m = parent * Affine::TRS(node->LocalPosition(), rt.localRotation, rt.localScale);

    const auto& comps = node->Components();
    for (auto& c : comps)
        if (c->Enabled())
            if (auto* g = dynamic_cast<const AlphaGroup*>(c.get())) alpha *= g->GroupAlpha();
    if (alpha <= 0.f) return;

    RectMask* mask = nullptr;
    for (auto& c : comps) {
        if (!c->Enabled()) continue;
        if (auto* g = dynamic_cast<Graphic*>(c.get())) {
            if (ctx.ClipEmpty()) continue;
            ctx.transform_ = m;
            ctx.node_ = node;
            ctx.alpha_ = alpha;
            g->Draw(ctx);
            ++stats_.graphics;
        } else if (auto* rm = dynamic_cast<RectMask*>(c.get())) {
            mask = rm;
        }
    }
    if (node->ChildCount() == 0) return;
    if (mask) {
        Rect r = node->LocalRect();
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
    if (mask) ctx.PopClip();
}

void Renderer::RenderFrame() {
    lastPresented_ = false;
    if (!EnsureTarget()) return;
    if (offscreen_) {
        DrawCanvas();
        SDL_RenderFlush(sdl_);
        return;
    }
    // The window: nothing is drawn or presented when the frame would show what is on screen.
    fingerprinting_ = true;
    DrawCanvas();
    fingerprinting_ = false;
    if (shownValid_ && fingerprint_ == shownFingerprint_) return;
    shownFingerprint_ = fingerprint_;
    shownValid_ = true;
    DrawCanvas();
    SDL_RenderPresent(sdl_);
    lastPresented_ = true;
    ++presents_;
}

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
    if (SDL_RenderReadPixels(sdl_, nullptr, SDL_PIXELFORMAT_ARGB8888, out.argb.data(), w * 4) != 0) {
        LogError(std::string("renderer: cannot read the frame back: ") + SDL_GetError());
        return {};
    }
    return out;
}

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
    e.lastUsed = frame_;
    return {e.texture, e.width, e.height, e.meta};
}

void Renderer::ClearTextureCache() {
    for (auto& [k, e] : cache_)
        if (e.texture) SDL_DestroyTexture(e.texture);
    cache_.clear();
    cacheBytes_ = 0;
}

void Renderer::EvictTextures() {
    auto drop = [this](auto it) {
        if (it->second.texture) SDL_DestroyTexture(it->second.texture);
        cacheBytes_ -= int64_t(it->second.width) * it->second.height * 4;
        return cache_.erase(it);
    };
    if (frame_ % kSweepInterval == 0) {
        for (auto it = cache_.begin(); it != cache_.end();) {
            bool stale = frame_ - it->second.lastUsed >= kStaleFrames;
            bool spriteKey = it->first.rfind("svg:", 0) == 0 || it->first.rfind("png:", 0) == 0;
            bool orphan = spriteKey && it->second.sprite.expired();
            it = stale || orphan ? drop(it) : std::next(it);
        }
    }
    if (cacheBytes_ <= kCacheBudgetBytes) return;
    std::vector<std::pair<int64_t, std::string>> order;
    for (auto& [k, e] : cache_)
        if (e.lastUsed < frame_) order.emplace_back(e.lastUsed, k);
    std::sort(order.begin(), order.end());
    for (auto& [used, key] : order) {
        if (cacheBytes_ <= kCacheBudgetBytes * 3 / 4) break;
        drop(cache_.find(key));
    }
}

Renderer::CacheEntry* Renderer::FindSpriteEntry(const std::string& key, const SpritePtr& sprite) {
    auto it = cache_.find(key);
    if (it == cache_.end()) return nullptr;
    // The address may have been reused by a newer sprite.
    if (it->second.sprite.lock() != sprite) {
        if (it->second.texture) SDL_DestroyTexture(it->second.texture);
        cacheBytes_ -= int64_t(it->second.width) * it->second.height * 4;
        cache_.erase(it);
        return nullptr;
    }
    return &it->second;
}

TextureRef RenderContext::CachedTexture(const std::string& key,
                                       const std::function<SDL_Surface*(std::array<int, 4>& meta)>& make) {
    std::string k = "k:" + key;
    auto it = r_.cache_.find(k);
    if (it != r_.cache_.end()) return r_.Touch(it->second);
    Renderer::CacheEntry e;
    if (SDL_Surface* s = make(e.meta)) {
        e.texture = SDL_CreateTextureFromSurface(r_.sdl_, s);
        if (e.texture) {
            e.width = s->w;
            e.height = s->h;
            SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(e.texture, SDL_ScaleModeLinear);
            r_.cacheBytes_ += int64_t(e.width) * e.height * 4;
        }
        SDL_FreeSurface(s);
    }
    return r_.Touch(r_.cache_[k] = e);
}

TextureRef RenderContext::SpriteTexture(const SpritePtr& sprite, float pixelW, float pixelH, bool exact) {
    if (!sprite) return {};
    std::string key;
    int reqW = 0, reqH = 0;
    if (sprite->kind == Sprite::Kind::Png) {
        key = "png:" + PtrKey(sprite.get());
    } else {
        float nw = sprite->size.x, nh = sprite->size.y;
        if (nw > 0 && nh > 0) {
            float scale = std::max(std::fabs(pixelW) / nw, std::fabs(pixelH) / nh);
            float side = (nw >= nh ? nw : nh) * scale;
            int px = exact ? std::clamp(int(std::ceil(side - 0.01f)), 1, kMaxTextureSide) : SizeBucket(side);
            (nw >= nh ? reqW : reqH) = px;
        }
        key = "svg:" + PtrKey(sprite.get()) + ":" + std::to_string(reqW) + "x" + std::to_string(reqH);
    }
    if (auto* e = r_.FindSpriteEntry(key, sprite)) return r_.Touch(*e);

    Renderer::CacheEntry e;
    e.sprite = sprite;
    SDL_RWops* rw = SDL_RWFromConstMem(sprite->data.data(), int(sprite->data.size()));
    SDL_Surface* s = nullptr;
    if (rw) {
        if (sprite->kind == Sprite::Kind::Png) {
            s = IMG_Load_RW(rw, 1);
        } else {
            s = IMG_LoadSizedSVG_RW(rw, reqW, reqH);
            SDL_RWclose(rw);
        }
    }
    if (!s) {
        LogWarning("renderer: cannot decode sprite '" + (sprite->file.empty() ? sprite->path : sprite->file) +
                   "': " + IMG_GetError());
    } else {
        e.texture = SDL_CreateTextureFromSurface(r_.sdl_, s);
        if (e.texture) {
            e.width = s->w;
            e.height = s->h;
            SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(e.texture, SDL_ScaleModeLinear);
            r_.cacheBytes_ += int64_t(e.width) * e.height * 4;
        }
        SDL_FreeSurface(s);
    }
    // Failures are cached too, so a broken sprite is reported once.
    return r_.Touch(r_.cache_[key] = e);
}

TextureRef RenderContext::DotTexture() {
    constexpr int N = 64;
    if (!r_.dot_) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, N, N, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!s) return {};
        auto* px = static_cast<uint32_t*>(s->pixels);
        const float c = (N - 1) * 0.5f, radius = N * 0.5f - 1.f, feather = 2.5f;
        for (int y = 0; y < N; ++y)
            for (int x = 0; x < N; ++x) {
                float d = std::hypot(x - c, y - c);
                float a = Clamp01((radius - d) / feather + 0.5f);
                px[y * (s->pitch / 4) + x] = (uint32_t(a * 255.f + 0.5f) << 24) | 0xFFFFFFu;
            }
        r_.dot_ = SDL_CreateTextureFromSurface(r_.sdl_, s);
        SDL_FreeSurface(s);
        if (!r_.dot_) return {};
        SDL_SetTextureBlendMode(r_.dot_, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(r_.dot_, SDL_ScaleModeLinear);
    }
    return {r_.dot_, N, N};
}

// ---------------------------------------------------------------- primitives

void Renderer::Quad(SDL_Texture* tex, const Vec2 px[4], const Vec2 uv[4], Color c, int texW, int texH) {
    SDL_Color col = ToSdl(c);
    if (col.a == 0) return;
    if (fingerprinting_) {
        Mix(&tex, sizeof tex);
        Mix(px, sizeof(Vec2) * 4);
        Mix(uv, sizeof(Vec2) * 4);
        Mix(&col, sizeof col);
        int size[2] = {texW, texH};
        Mix(size, sizeof size);
        return;
    }
    // Corners: 0 bottom-left, 1 bottom-right, 2 top-right, 3 top-left (of the quad's own space).
    bool uvAligned = Near(uv[0].y, uv[1].y) && Near(uv[3].y, uv[2].y) && Near(uv[0].x, uv[3].x) &&
                     Near(uv[1].x, uv[2].x);
    bool axisAligned = uvAligned && Near(px[0].y, px[1].y) && Near(px[3].y, px[2].y) && Near(px[0].x, px[3].x) &&
                       Near(px[1].x, px[2].x);
    ++stats_.batches;
    if (axisAligned) {
        float minx = std::min(px[0].x, px[1].x), maxx = std::max(px[0].x, px[1].x);
        float miny = std::min(px[0].y, px[3].y), maxy = std::max(px[0].y, px[3].y);
        // Snapping both edges (not x and width) keeps neighbouring quads seamless.
        int x0 = int(std::lround(minx)), x1 = int(std::lround(maxx));
        int y0 = int(std::lround(miny)), y1 = int(std::lround(maxy));
        if (x1 == x0 && maxx - minx > 0.3f) x1 = x0 + 1;
        if (y1 == y0 && maxy - miny > 0.3f) y1 = y0 + 1;
        if (x1 <= x0 || y1 <= y0) return;
        SDL_Rect dst{x0, y0, x1 - x0, y1 - y0};
        if (!tex) {
            SDL_SetRenderDrawColor(sdl_, col.r, col.g, col.b, col.a);
            // Opaque fills need no blending (much cheaper in the software renderer).
            if (col.a == 255) SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
            SDL_RenderFillRect(sdl_, &dst);
            if (col.a == 255) SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
            return;
        }
        // Which texture corner lands top-left decides the flips.
        bool flipH = (px[1].x < px[0].x) != (uv[1].x < uv[0].x);
        bool flipV = (px[3].y > px[0].y) != (uv[3].y > uv[0].y);
        float u0 = std::min(uv[0].x, uv[1].x), u1 = std::max(uv[0].x, uv[1].x);
        float v0 = std::min(uv[0].y, uv[3].y), v1 = std::max(uv[0].y, uv[3].y);
        int sx0 = int(std::lround(u0 * texW)), sx1 = int(std::lround(u1 * texW));
        int sy0 = int(std::lround(v0 * texH)), sy1 = int(std::lround(v1 * texH));
        if (sx1 <= sx0) sx1 = std::min(texW, sx0 + 1), sx0 = sx1 - 1;
        if (sy1 <= sy0) sy1 = std::min(texH, sy0 + 1), sy0 = sy1 - 1;
        SDL_Rect src{sx0, sy0, sx1 - sx0, sy1 - sy0};
        SDL_SetTextureColorMod(tex, col.r, col.g, col.b);
        SDL_SetTextureAlphaMod(tex, col.a);
        int flip = (flipH ? SDL_FLIP_HORIZONTAL : 0) | (flipV ? SDL_FLIP_VERTICAL : 0);
        if (flip)
            SDL_RenderCopyEx(sdl_, tex, &src, &dst, 0, nullptr, SDL_RendererFlip(flip));
        else
            SDL_RenderCopy(sdl_, tex, &src, &dst);
        return;
    }
    // A rotated rectangle of a whole texture region: RenderCopyEx filters it (the software renderer's
    // triangles are not filtered, which leaves rotated edges ragged).
    Vec2 e1 = px[1] - px[0], down = px[0] - px[3];
    float w = e1.Length(), h = down.Length();
    if (tex && uvAligned && w > 0.5f && h > 0.5f && std::fabs(Vec2::Dot(e1, down)) < 0.01f * w * h &&
        (px[2] - (px[1] - down)).SqrLength() < 0.25f) {
        bool flipH = uv[1].x < uv[0].x;
        bool flipV = uv[3].y > uv[0].y;
        if (Vec2::Cross(e1, down) < 0) flipV = !flipV;  // mirrored quad
        float u0 = std::min(uv[0].x, uv[1].x), u1 = std::max(uv[0].x, uv[1].x);
        float v0 = std::min(uv[0].y, uv[3].y), v1 = std::max(uv[0].y, uv[3].y);
        int sx0 = int(std::lround(u0 * texW)), sx1 = std::max(sx0 + 1, int(std::lround(u1 * texW)));
        int sy0 = int(std::lround(v0 * texH)), sy1 = std::max(sy0 + 1, int(std::lround(v1 * texH)));
        SDL_Rect src{sx0, sy0, sx1 - sx0, sy1 - sy0};
        Vec2 c = (px[0] + px[2]) * 0.5f;
        SDL_FRect dst{c.x - w * 0.5f, c.y - h * 0.5f, w, h};
        double angle = std::atan2(e1.y, e1.x) * double(kRad2Deg);
        SDL_SetTextureColorMod(tex, col.r, col.g, col.b);
        SDL_SetTextureAlphaMod(tex, col.a);
        int flip = (flipH ? SDL_FLIP_HORIZONTAL : 0) | (flipV ? SDL_FLIP_VERTICAL : 0);
        SDL_RenderCopyExF(sdl_, tex, &src, &dst, angle, nullptr, SDL_RendererFlip(flip));
        return;
    }
    SDL_Vertex v[4];
    float hu = tex ? 0.5f / float(texW) : 0.f, hv = tex ? 0.5f / float(texH) : 0.f;  // texel centres, as above
    for (int i = 0; i < 4; ++i)
        v[i] = SDL_Vertex{{px[i].x, px[i].y}, col, {std::clamp(uv[i].x, hu, 1 - hu), std::clamp(uv[i].y, hv, 1 - hv)}};
    static const int idx[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(sdl_, tex, v, 4, idx, 6);
}

void RenderContext::DrawTexture(const TextureRef& tex, const Affine& m, Rect rect, Color tint) {
    if (!tex) return;
    tint.a *= alpha_;
    Vec2 px[4] = {r_.Px(m.Apply({rect.x, rect.y})), r_.Px(m.Apply({rect.x + rect.w, rect.y})),
                  r_.Px(m.Apply({rect.x + rect.w, rect.y + rect.h})), r_.Px(m.Apply({rect.x, rect.y + rect.h}))};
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
    if (!sprite) return DrawQuad(m, rect, tint);
    if (Color{tint.r, tint.g, tint.b, tint.a * alpha_}.A8() == 0) return;
    Vec2 sc = m.Scale();
    // The software renderer samples rotated quads without filtering: a texture at the drawn size keeps
    // their edges clean.
    bool rotated = std::fabs(m.b) > 1e-4f || std::fabs(m.c) > 1e-4f;
    TextureRef tex = SpriteTexture(sprite, rect.w * sc.x * r_.scale_, rect.h * sc.y * r_.scale_, rotated && r_.software_);
    if (!tex) return;
    tint.a *= alpha_;
    Vec2 px[4] = {r_.Px(m.Apply({rect.x, rect.y})), r_.Px(m.Apply({rect.x + rect.w, rect.y})),
                  r_.Px(m.Apply({rect.x + rect.w, rect.y + rect.h})), r_.Px(m.Apply({rect.x, rect.y + rect.h}))};
    float u0 = flipX ? 1.f : 0.f, u1 = 1.f - u0, vb = flipY ? 0.f : 1.f, vt = 1.f - vb;
    Vec2 uv[4] = {{u0, vb}, {u1, vb}, {u1, vt}, {u0, vt}};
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
    float xs[4] = {rect.x, rect.x + L * sx, rect.x + rect.w - R * sx, rect.x + rect.w};
    float ys[4] = {rect.y, rect.y + B * sy, rect.y + rect.h - T * sy, rect.y + rect.h};
    float us[4] = {0, L / s.size.x, 1 - R / s.size.x, 1};
    float vs[4] = {1, 1 - B / s.size.y, T / s.size.y, 0};
    // Rasterised so the borders land at screen resolution.
    Vec2 sc = m.Scale();
    float k = std::max(sc.x, sc.y) * r_.scale_ * std::max(sx, sy);
    TextureRef tex = SpriteTexture(sprite, s.size.x * k, s.size.y * k);
    if (!tex) return;
    tint.a *= alpha_;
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
    amount = Clamp01(amount);
    if (amount <= 0.f) return;
    if (amount >= 1.f) return DrawSprite(sprite, m, rect, tint);
    if (Color{tint.r, tint.g, tint.b, tint.a * alpha_}.A8() == 0) return;
    TextureRef tex;
    if (sprite) {
        Vec2 sc = m.Scale();
        // Radial fills are triangles (unfiltered in the software renderer): rasterise at the drawn size.
        bool exact = r_.software_ && method == FillMethod::Radial360;
        tex = SpriteTexture(sprite, rect.w * sc.x * r_.scale_, rect.h * sc.y * r_.scale_, exact);
        if (!tex) return;
    }
    auto uvOf = [&](Vec2 p) { return Vec2{(p.x - rect.x) / rect.w, 1.f - (p.y - rect.y) / rect.h}; };
    if (method != FillMethod::Radial360) {
        Rect part = rect;
        if (method == FillMethod::Horizontal) {
            part.w = rect.w * amount;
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
    float dir = clockwise ? -1.f : 1.f;
    auto edgePoint = [](float deg) {
        float r = deg * kDeg2Rad, c = std::cos(r), s = std::sin(r);
        float k = 1.f / std::max(std::fabs(c), std::fabs(s));
        return Vec2{c * k, s * k};
    };
    std::vector<std::pair<float, Vec2>> rim;  // (offset along the sweep, point)
    rim.emplace_back(0.f, edgePoint(a0));
    for (float corner : {45.f, 135.f, 225.f, 315.f}) {
        float t = Repeat(dir > 0 ? corner - a0 : a0 - corner, 360.f);
        if (t > 0.f && t < sweep) rim.emplace_back(t, Vec2{corner < 90 || corner > 270 ? 1.f : -1.f,
                                                            corner < 180 ? 1.f : -1.f});
    }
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
    for (int i = 1; i + 1 < int(verts.size()); ++i) idx.insert(idx.end(), {0, i, i + 1});
    DrawTriangles(tex.texture, verts.data(), verts.size(), idx.data(), idx.size());
}

void RenderContext::DrawTriangles(SDL_Texture* texture, const DrawVertex* vertices, size_t vertexCount,
                                  const int* indices, size_t indexCount) {
    if (!vertexCount || !indexCount) return;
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
    if (!visible) return;
    if (r_.fingerprinting_) {
        r_.Mix(&texture, sizeof texture);
        r_.Mix(v.data(), sizeof(SDL_Vertex) * vertexCount);
        r_.Mix(indices, sizeof(int) * indexCount);
        return;
    }
    ++r_.stats_.batches;
    SDL_RenderGeometry(r_.sdl_, texture, v.data(), int(vertexCount), indices, int(indexCount));
}

void RenderContext::DrawDot(Vec2 center, float radius, Color color) {
    TextureRef dot = DotTexture();
    if (!dot || radius <= 0) return;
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
            uint32_t a = uint32_t(std::lround(255.0 * y / (N - 1)));
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
            row[0] = row[1] = (a << 24) | 0xFFFFFFu;
        }
        r_.ramp_ = SDL_CreateTextureFromSurface(r_.sdl_, s);
        SDL_FreeSurface(s);
        if (!r_.ramp_) return {};
        SDL_SetTextureBlendMode(r_.ramp_, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(r_.ramp_, SDL_ScaleModeLinear);
    }
    return {r_.ramp_, 2, N};
}

void RenderContext::DrawPolyline(const Vec2* points, size_t count, float width, Color color, bool roundJoins) {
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
        Vec2 dPrev = i > 0 ? (points[i] - points[i - 1]).Normalized() : Vec2{};
        Vec2 dNext = i + 1 < count ? (points[i + 1] - points[i]).Normalized() : Vec2{};
        Vec2 d = (dPrev + dNext).Normalized();
        if (d.SqrLength() == 0) d = dNext.SqrLength() > 0 ? dNext : dPrev;
        Vec2 n{-d.y, d.x};
        Vec2 ref = dNext.SqrLength() > 0 ? dNext : dPrev;
        float cosHalf = std::fabs(Vec2::Dot(n, Vec2{-ref.y, ref.x}));
        float k = cosHalf > 0.25f ? 1.f / cosHalf : 4.f;  // mitre length, limited at sharp turns
        verts.push_back({points[i] + n * (outer * k), {0.5f, vOut}, c});
        verts.push_back({points[i] + n * (inner * k), {0.5f, vIn}, c});
        verts.push_back({points[i] - n * (inner * k), {0.5f, vIn}, c});
        verts.push_back({points[i] - n * (outer * k), {0.5f, vOut}, c});
    }
    for (int i = 0; i + 1 < int(count); ++i) {
        int a = i * 4, b = a + 4;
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
    float x0 = std::round(a.x), y0 = std::round(a.y), x1 = std::round(b.x), y1 = std::round(b.y);
    Rect px{x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
    if (!r_.clips_.empty()) px = Intersect(px, r_.clips_.back());
    r_.clips_.push_back(px);
    r_.ApplyClip();
}

void RenderContext::PopClip() {
    if (!r_.clips_.empty()) r_.clips_.pop_back();
    r_.ApplyClip();
}

bool RenderContext::ClipEmpty() const {
    return !r_.clips_.empty() && (r_.clips_.back().w <= 0 || r_.clips_.back().h <= 0);
}

void Renderer::ApplyClip() {
    if (fingerprinting_) {
        Rect c = clips_.empty() ? Rect{-1, -1, -1, -1} : clips_.back();
        Mix(&c, sizeof c);
        return;
    }
    if (clips_.empty()) {
        SDL_RenderSetClipRect(sdl_, nullptr);
        return;
    }
    const Rect& c = clips_.back();
    if (c.w <= 0 || c.h <= 0) return;  // nothing is drawn while the clip is empty
    SDL_Rect r{int(c.x), int(c.y), int(c.w), int(c.h)};
    SDL_RenderSetClipRect(sdl_, &r);
}

}  // namespace engine
