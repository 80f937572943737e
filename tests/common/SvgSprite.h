#pragma once
// A sprite drawn from SVG text, for renderer tests that need no resource files.
#include <memory>
#include <string>

#include "engine/Image.h"

namespace testing_support {

inline engine::SpritePtr SvgSprite(const std::string& svg, engine::Vec2 size, float border = 0) {
    auto s = std::make_shared<engine::Sprite>();
    s->kind = engine::Sprite::Kind::Svg;
    s->data = svg;
    s->size = size;
    s->path = "test";
    s->borderLeft = s->borderRight = s->borderTop = s->borderBottom = border;
    return s;
}

}  // namespace testing_support
