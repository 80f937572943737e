/*
 * Binds an image's template values and draws it as a plain, sliced or partly filled sprite.
 * Describe() maps the keys to fields, turning names into enum values or fill origins; Draw() then
 * takes the covered area from DrawRect() and passes it with those fields to the render context.
 */
#include "engine/Image.h"

#include <string>

#include "engine/Resources.h"

namespace engine {
namespace {

// Enum fields written as a name or a number.
template <class E>
bool BindEnum(E& out, const Json& v, BindContext& ctx, std::initializer_list<const char*> names) {
    // The index is cast straight to the enum, so the names must be listed in enumerator order:
    // "Filled" and 2 both give Type::Filled. On any error the field keeps its old value.
    if (v.is_number_integer()) {
        int i = v.get<int>();
        if (i < 0 || i >= int(names.size())) return ctx.Error("value " + std::to_string(i) + " out of range"), false;
        out = E(i);
        return true;
    }
    if (v.is_string()) {
        int i = 0;
        for (const char* n : names) {
            if (v.get<std::string>() == n) return out = E(i), true;
            ++i;
        }
        return ctx.Error("unknown value '" + v.get<std::string>() + "'"), false;
    }
    return ctx.Error("expected a name or a number"), false;
}

}  // namespace

void Image::Describe(ComponentType<Image>& t) {
    t.Field("sprite", &Image::sprite);
    t.Field("color", &Image::color);
    t.Field("raycastTarget", &Image::raycastTarget);
    t.Field("fillAmount", &Image::fillAmount);
    t.Field("fillClockwise", &Image::fillClockwise);
    t.Field("preserveAspect", &Image::preserveAspect);
    t.Custom("imageType", [](Image& im, const Json& v, BindContext& ctx) {
        return BindEnum(im.type, v, ctx, {"Simple", "Sliced", "Filled"});
    });
    t.Custom("fillMethod", [](Image& im, const Json& v, BindContext& ctx) {
        return BindEnum(im.fillMethod, v, ctx, {"Horizontal", "Vertical", "Radial360"});
    });
    t.Custom("fillOrigin", [](Image& im, const Json& v, BindContext& ctx) {
        if (v.is_number_integer()) return im.fillOrigin = v.get<int>(), true;
        if (!v.is_string()) return ctx.Error("expected a name or a number"), false;
        const std::string s = v.get<std::string>();
        // Names as the fill method reads them (bind "fillMethod" first when using "Right"/"Top").
        bool radial = im.fillMethod == FillMethod::Radial360;
        if (s == "Bottom") return im.fillOrigin = 0, true;
        // "Left" and "Top" depend on the fill method: 3 and 2 for radial, 0 and 1 otherwise. An
        // image starts as Radial360, so until "fillMethod" is bound, "Left" gives 3.
        if (s == "Left") return im.fillOrigin = radial ? 3 : 0, true;
        if (s == "Right") return im.fillOrigin = 1, true;
        if (s == "Top") return im.fillOrigin = radial ? 2 : 1, true;
        return ctx.Error("unknown fill origin '" + s + "'"), false;
    });
}

Rect Image::DrawRect() const {
    Rect r = node() ? node()->LocalRect() : Rect{};
    if (preserveAspect && sprite && sprite->size.x > 0 && sprite->size.y > 0 && r.w > 0 && r.h > 0) {
        float aspect = sprite->size.x / sprite->size.y;
        // The rect is wider than the sprite, so its width shrinks and it is centred: a square
        // sprite in 200 x 100 becomes 100 wide, moved right by 50. Otherwise the height shrinks in
        // the same way. The checks above rule out a division by zero.
        if (r.w / r.h > aspect) {
            float w = r.h * aspect;
            r.x += (r.w - w) * 0.5f;
            r.w = w;
        } else {
            float h = r.w / aspect;
            r.y += (r.h - h) * 0.5f;
            r.h = h;
        }
    }
    return r;
}

void Image::SetNativeSize() {
    if (sprite && node() && sprite->size.x > 0 && sprite->size.y > 0) node()->SetSize(sprite->size);
}

// Only the drawing uses the shrunken rect; HitTest() is inherited, so pointer hits still count
// over the node's whole rect, including the bands preserveAspect leaves empty.
void Image::Draw(RenderContext& ctx) {
    Rect r = DrawRect();
    if (r.w <= 0 || r.h <= 0) return;
    switch (type) {
        case Type::Simple: ctx.DrawSprite(sprite, ctx.Transform(), r, color); break;
        case Type::Sliced: ctx.DrawSliced(sprite, ctx.Transform(), r, color); break;
        case Type::Filled:
            ctx.DrawFilled(sprite, ctx.Transform(), r, color, fillMethod, fillOrigin, fillAmount, fillClockwise);
            break;
    }
}

PELLORIA_COMPONENT(Image);

}  // namespace engine
