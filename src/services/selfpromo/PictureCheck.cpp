/*
 * Reads the width and height a picture declares in its header and refuses one that is empty or too
 * large, without decoding pixels. Acceptable calls ReadSize, which picks a format by its leading
 * bytes and passes the data to that format's reader. The readers fill a Size in 64-bit numbers or
 * return false through Fail, with a reason when the caller asked for one. The byte helpers yield 0
 * past the end, so a cut-off file cannot make them read outside the data.
 */
#include "services/selfpromo/PictureCheck.h"

#include <algorithm>

namespace PictureCheck {
namespace {

// The cast to uint8_t matters where char is signed: 0xFF would otherwise widen to 0xFFFFFFFF. The
// bytes 01 02 give 258 through Be16 and 513 through Le16.
std::uint32_t Byte(std::string_view d, size_t at) { return at < d.size() ? std::uint8_t(d[at]) : 0; }
std::uint32_t Be16(std::string_view d, size_t at) { return Byte(d, at) << 8 | Byte(d, at + 1); }
std::uint32_t Le16(std::string_view d, size_t at) { return Byte(d, at) | Byte(d, at + 1) << 8; }
std::uint32_t Le24(std::string_view d, size_t at) { return Le16(d, at) | Byte(d, at + 2) << 16; }
std::uint32_t Be32(std::string_view d, size_t at) { return Be16(d, at) << 16 | Be16(d, at + 2); }
std::uint32_t Le32(std::string_view d, size_t at) { return Le16(d, at) | Le16(d, at + 2) << 16; }

bool Fail(std::string* why, const char* text) {
    if (why) *why = text;
    return false;
}

bool Png(std::string_view d, Size& out, std::string* why) {
    if (d.size() < 24 || d.substr(12, 4) != "IHDR") return Fail(why, "damaged PNG header");
    out = {Be32(d, 16), Be32(d, 20), "PNG"};
    return true;
}

bool Jpeg(std::string_view d, Size& out, std::string* why) {
    size_t i = 2;
    while (i + 4 <= d.size()) {
        if (Byte(d, i) != 0xFF) return Fail(why, "damaged JPEG header");
        const std::uint32_t marker = Byte(d, i + 1);
        if (marker == 0xFF) {  // fill byte
            ++i;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {  // no length
            i += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) break;  // the image data starts before any frame header
        const std::uint32_t length = Be16(d, i + 2);
        if (length < 2) return Fail(why, "damaged JPEG header");
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (i + 9 > d.size()) break;
            // Height comes before width in a JPEG frame header.
            out = {Be16(d, i + 7), Be16(d, i + 5), "JPEG"};
            return true;
        }
        // The length counts its own two bytes but not the marker: a segment at 2 with length 16
        // ends at 20.
        i += 2 + length;
    }
    return Fail(why, "JPEG without a frame header");
}

bool Gif(std::string_view d, Size& out, std::string* why) {
    if (d.size() < 13) return Fail(why, "damaged GIF header");
    std::int64_t w = Le16(d, 6), h = Le16(d, 8);
    size_t i = 13;
    // A global colour table of 3 * 2^(n+1) bytes follows the screen header; n = 7 means 768 bytes,
    // so the blocks start at 781.
    if (Byte(d, 10) & 0x80) i += 3u << ((Byte(d, 10) & 7) + 1);
    // Extensions up to the first frame, whose own size may exceed the screen's.
    while (i < d.size()) {
        const std::uint32_t block = Byte(d, i);
        if (block == 0x2C) {
            if (i + 9 >= d.size()) break;
            // A frame is placed at an offset: screen width 100, left 50 and frame width 80 give
            // 130.
            w = std::max<std::int64_t>(w, Le16(d, i + 1) + Le16(d, i + 5));
            h = std::max<std::int64_t>(h, Le16(d, i + 3) + Le16(d, i + 7));
            out = {w, h, "GIF"};
            return true;
        }
        if (block != 0x21) break;
        // Skips the introducer and the label, then the length-prefixed sub-blocks up to the zero
        // byte that ends them.
        i += 2;
        while (i < d.size() && Byte(d, i) != 0) i += 1 + Byte(d, i);
        ++i;
    }
    return Fail(why, "GIF without a frame");
}

bool Bmp(std::string_view d, Size& out, std::string* why) {
    if (d.size() < 26) return Fail(why, "damaged BMP header");
    if (Le32(d, 14) == 12) {
        out = {Le16(d, 18), Le16(d, 20), "BMP"};
    } else {
        // A negative height marks rows stored top-down. Widening before the sign change keeps
        // -2147483648 from overflowing. A negative width is passed on and refused by Acceptable.
        const auto h = std::int64_t(std::int32_t(Le32(d, 22)));
        out = {std::int64_t(std::int32_t(Le32(d, 18))), h < 0 ? -h : h, "BMP"};
    }
    return true;
}

bool Webp(std::string_view d, Size& out, std::string* why) {
    if (d.size() < 30) return Fail(why, "damaged WebP header");
    const std::string_view chunk = d.substr(12, 4);
    if (chunk == "VP8X") {
        out = {std::int64_t(Le24(d, 24)) + 1, std::int64_t(Le24(d, 27)) + 1, "WebP"};
    } else if (chunk == "VP8L") {
        // Width and height, each minus one, are packed in 14 bits: a stored 99 means 100.
        const std::uint32_t bits = Le32(d, 21);
        out = {std::int64_t(bits & 0x3FFF) + 1, std::int64_t((bits >> 14) & 0x3FFF) + 1, "WebP"};
    } else if (chunk == "VP8 ") {
        out = {Le16(d, 26) & 0x3FFF, Le16(d, 28) & 0x3FFF, "WebP"};
    } else {
        return Fail(why, "damaged WebP header");
    }
    return true;
}

}  // namespace

bool ReadSize(std::string_view d, Size& out, std::string* why) {
    if (d.substr(0, 8) == "\x89PNG\r\n\x1a\n") return Png(d, out, why);
    if (d.size() >= 3 && Byte(d, 0) == 0xFF && Byte(d, 1) == 0xD8 && Byte(d, 2) == 0xFF)
        return Jpeg(d, out, why);
    if (d.substr(0, 6) == "GIF87a" || d.substr(0, 6) == "GIF89a") return Gif(d, out, why);
    if (d.substr(0, 2) == "BM") return Bmp(d, out, why);
    // substr(8, 4) would throw on fewer than 8 bytes, hence the size test first.
    if (d.size() >= 12 && d.substr(0, 4) == "RIFF" && d.substr(8, 4) == "WEBP") return Webp(d, out, why);
    return Fail(why, "not a PNG, JPEG, GIF, BMP or WebP picture");
}

bool Acceptable(std::string_view bytes, std::string* why) {
    Size s;
    if (!ReadSize(bytes, s, why)) return false;
    if (s.width <= 0 || s.height <= 0) return Fail(why, "a picture without pixels");
    // The sides are tested first, so the product is at most 4096 * 4096 when it is formed. 4000 x
    // 4000 is exactly the limit of 16,000,000 and passes; 4096 x 4096 makes 16,777,216 and is
    // refused.
    if (s.width > kMaxSide || s.height > kMaxSide || s.width * s.height > kMaxPixels) {
        if (why)
            *why = std::string(s.format) + " of " + std::to_string(s.width) + " x " +
                   std::to_string(s.height) + " pixels is larger than any picture the game shows";
        return false;
    }
    return true;
}

}  // namespace PictureCheck
