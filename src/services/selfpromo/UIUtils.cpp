/*
 * Turns a local picture file into a sprite and puts it into an image without holding up frames.
 * SetTexture waits one frame, has a worker run LoadLocalPicture, and polls once a frame until the
 * result is there. Only after that, back in the coroutine, does it touch the image, drop a refused
 * cache file and run the callback.
 */
#include "services/selfpromo/UIUtils.h"

#include <SDL_image.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <sstream>

#include "engine/DataDir.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/OffFrame.h"
#include "services/selfpromo/AssetDownloader.h"
#include "services/selfpromo/PictureCheck.h"

namespace UIUtils {

// A file that cannot be opened or decoded gives null with `refused` left false, so SetTexture
// deletes only what the picture check turned down.
engine::SpritePtr LoadLocalPicture(const std::string& path, std::string* error, bool* refused) {
    if (refused) *refused = false;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot open the file";
        return nullptr;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    auto sprite = std::make_shared<engine::Sprite>();
    sprite->data = ss.str();
    // Checked on the raw bytes, before decoding allocates memory for the pixels.
    if (std::string why; !PictureCheck::Acceptable(sprite->data, &why)) {
        if (error) *error = why;
        if (refused) *refused = true;
        return nullptr;
    }
    // SDL reads straight from sprite->data without copying it, so the bytes must stay put until
    // the load is done. The 1 makes IMG_Load_RW close the stream, on failure too.
    SDL_RWops* rw = SDL_RWFromConstMem(sprite->data.data(), int(sprite->data.size()));
    SDL_Surface* s = rw ? IMG_Load_RW(rw, 1) : nullptr;
    SDL_Surface* argb = s ? SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
    if (s) SDL_FreeSurface(s);
    if (!argb) {
        if (error) *error = IMG_GetError();
        return nullptr;
    }
    auto pixels = std::make_shared<engine::Sprite::Pixels>();
    pixels->width = argb->w;
    pixels->height = argb->h;
    pixels->argb.resize(size_t(argb->w) * size_t(argb->h));
    SDL_LockSurface(argb);
    // Copied row by row because a surface row may be padded: at 3 pixels wide a row holds 12
    // bytes, but the pitch can be larger. The target is packed, so row 2 starts at pixel 6.
    for (int y = 0; y < argb->h; ++y)
        std::memcpy(pixels->argb.data() + size_t(y) * size_t(argb->w),
                    static_cast<const char*>(argb->pixels) + size_t(y) * size_t(argb->pitch), size_t(argb->w) * 4);
    SDL_UnlockSurface(argb);
    SDL_FreeSurface(argb);
    sprite->size = {float(pixels->width), float(pixels->height)};
    sprite->pixels = std::move(pixels);
    sprite->kind = engine::Sprite::Kind::Png;
    sprite->path = path;
    sprite->file = path;
    return sprite;
}

namespace {
struct Loaded {
    engine::SpritePtr picture;
    std::string error;
    bool refused = false;
};

// Only files of the campaign cache are ever removed here.
bool InCampaignCache(const std::string& path) {
    std::error_code ec;
    // Both paths are resolved first, so links and ".." cannot disguise the real folder. Only files
    // directly in the cache folder match, not those in subfolders.
    const auto dir = std::filesystem::weakly_canonical(engine::DataFile(AssetDownloader::kCacheFolder), ec);
    const auto file = std::filesystem::weakly_canonical(path, ec);
    return !ec && file.parent_path() == dir;
}
}  // namespace

engine::Task SetTexture(engine::Ref<engine::Image> uiImage, std::string textureLocalUrl, Callback<> finCallback) {
    std::string path = textureLocalUrl;
    if (path.rfind("file:///", 0) == 0) path = path.substr(7);
    const std::string shown = textureLocalUrl.find("file:///") == std::string::npos ? "file:///" + textureLocalUrl
                                                                                     : textureLocalUrl;
    // The file is read in the next frame, so a caller may finish setting up the pop-up first.
    co_await engine::NextFrame();
    // Decoded on a worker: frames go on while a large picture decodes.
    std::future<Loaded> job = engine::RunOffFrame([path] {
        Loaded l;
        l.picture = LoadLocalPicture(path, &l.error, &l.refused);
        return l;
    });
    // Headless runs keep their frames reproducible (no one watches them): there the frame waits.
    if (engine::E().Headless()) job.wait();
    while (engine::StillRunning(job)) co_await engine::NextFrame();
    Loaded loaded = job.get();
    engine::LogDebug("OnSetTexture www.error: " + loaded.error + ", localUrl: " + shown);
    if (loaded.refused && InCampaignCache(path)) {
        // Never shown, so not kept: a later start asks the server again.
        engine::LogWarning("picture refused and dropped from the cache: " + loaded.error);
        std::error_code ec;
        std::filesystem::remove(path, ec);
    }
    // The image is tested only now, since it may have gone during the wait. On failure it keeps
    // its former sprite. The sprite is set before the callback, so a callback that reveals the
    // image shows the new picture.
    if (loaded.picture && uiImage) uiImage->sprite = loaded.picture;
    if (finCallback) finCallback();
}

}  // namespace UIUtils
