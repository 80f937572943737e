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

// Loads the file and, when it decodes as a picture, puts it into the image; the callback runs in any case.
engine::Task SetTexture(engine::Ref<engine::Image> uiImage, std::string textureLocalUrl, Callback<> finCallback = {});

// The picture in a local file, sized by its pixels; null when it cannot be read or decoded.
engine::SpritePtr LoadLocalPicture(const std::string& path, std::string* error = nullptr);

}  // namespace UIUtils
