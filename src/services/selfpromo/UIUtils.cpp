/*
 * Reads a picture file into a sprite and puts it on an image one frame later. SetTexture does the
 * waiting and calls LoadLocalPicture, which reports failure by a null sprite and an error text.
 */
#include "services/selfpromo/UIUtils.h"

#include <SDL_image.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "engine/Log.h"

namespace UIUtils {

engine::SpritePtr LoadLocalPicture(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot open the file";
        return nullptr;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    auto sprite = std::make_shared<engine::Sprite>();
    sprite->data = ss.str();
    // SDL reads straight from sprite->data without copying, so the bytes have to stay unchanged
    // until decoding ends. The decoded surface serves to test the file and get its size; the
    // sprite keeps the encoded bytes.
    SDL_RWops* rw = SDL_RWFromConstMem(sprite->data.data(), int(sprite->data.size()));
    SDL_Surface* s = rw ? IMG_Load_RW(rw, 1) : nullptr;
    if (!s) {
        if (error) *error = IMG_GetError();
        return nullptr;
    }
    sprite->size = {float(s->w), float(s->h)};
    SDL_FreeSurface(s);
    sprite->kind = engine::Sprite::Kind::Png;
    sprite->path = path;
    sprite->file = path;
    return sprite;
}

engine::Task SetTexture(engine::Ref<engine::Image> uiImage, std::string textureLocalUrl, Callback<> finCallback) {
    std::string path = textureLocalUrl;
    if (path.rfind("file:///", 0) == 0) path = path.substr(7);
    const std::string shown = textureLocalUrl.find("file:///") == std::string::npos ? "file:///" + textureLocalUrl
                                                                                     : textureLocalUrl;
    // The file is read in the next frame, so a caller may finish setting up the pop-up first.
    co_await engine::NextFrame();
    std::string error;
    engine::SpritePtr picture = LoadLocalPicture(path, &error);
    engine::LogDebug("OnSetTexture www.error: " + error + ", localUrl: " + shown);
    // The image may be gone after the wait, hence the test. On failure it keeps its old sprite and
    // finCallback still runs, so the callback signals the end of the attempt, not success.
    if (picture && uiImage) uiImage->sprite = picture;
    if (finCallback) finCallback();
}

}  // namespace UIUtils
