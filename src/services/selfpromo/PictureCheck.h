#pragma once
// Pictures from a campaign server are measured by their header before anything decodes them: a small
// file can declare a picture of gigabytes, and no icon or interstitial needs more than these limits.
//
//     std::string why;
//     if (!PictureCheck::Acceptable(bytes, &why)) refuse(why);   // "40000 x 40000 pixels is too large"
#include <cstdint>
#include <string>
#include <string_view>

namespace PictureCheck {

constexpr int kMaxSide = 4096;
constexpr std::int64_t kMaxPixels = 16'000'000;

struct Size {
    std::int64_t width = 0, height = 0;
    const char* format = "";
};

// The size the header declares, for PNG, JPEG, GIF (its screen and first frame), BMP and WebP; false
// with the reason for anything else, which cannot be measured before decoding.
bool ReadSize(std::string_view bytes, Size& out, std::string* why = nullptr);

// A picture whose header reads and stays within the limits.
bool Acceptable(std::string_view bytes, std::string* why = nullptr);

}  // namespace PictureCheck
