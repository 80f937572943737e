#pragma once
// Sprite data as the resource store hands it out (audio clips: AudioClip.h). Rasterising and decoding
// happen in the renderer and the audio layer (SVG is rasterised at the size it is drawn).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/AudioClip.h"
#include "engine/Math.h"

namespace engine {

struct Sprite {
    enum class Kind { Svg, Png };
    std::string path;  // resource path without extension ("Textures/Skin/skin_3")
    std::string file;  // file it came from
    Kind kind = Kind::Png;
    std::string data;  // file bytes
    Vec2 size;         // natural size in pixels (SVG: width/height or viewBox)
    // Nine-slice borders in natural pixels: left, bottom, right, top (0 = plain stretch).
    float borderLeft = 0, borderBottom = 0, borderRight = 0, borderTop = 0;
    bool HasBorder() const { return borderLeft > 0 || borderBottom > 0 || borderRight > 0 || borderTop > 0; }
    // Pixels decoded ahead (a downloaded picture decoded off the main thread): the renderer takes them
    // instead of decoding `data` while it draws a frame.
    struct Pixels {
        int width = 0, height = 0;
        std::vector<std::uint32_t> argb;  // ARGB8888, rows top to bottom
    };
    std::shared_ptr<const Pixels> pixels;
};
using SpritePtr = std::shared_ptr<const Sprite>;

}  // namespace engine
