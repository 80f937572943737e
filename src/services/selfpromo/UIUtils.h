#pragma once
// Pictures from local files (the campaign cache) into images.
//
//     StartTask(UIUtils::SetTexture(mAdImage, path, [self] { if (self) self->ShowPicture(); }));
#include <string>

#include "engine/Image.h"
#include "engine/Object.h"
#include "engine/Task.h"
#include "shell/Callback.h"

namespace UIUtils {

// Loads the file and, when it decodes as a picture, puts it into the image; the callback runs in any
// case. The file is measured first and decoded on a worker thread while frames go on; a picture too
// large to show is refused and, when it lies in the campaign cache, removed from it.
engine::Task SetTexture(engine::Ref<engine::Image> uiImage, std::string textureLocalUrl, Callback<> finCallback = {});

// The picture in a local file, sized by its pixels and decoded (Sprite::pixels); null when it cannot
// be read, is too large (PictureCheck) or does not decode. Safe to call from any thread.
// `refused` tells a picture refused by its size from one that could not be read.
engine::SpritePtr LoadLocalPicture(const std::string& path, std::string* error = nullptr, bool* refused = nullptr);

}  // namespace UIUtils
