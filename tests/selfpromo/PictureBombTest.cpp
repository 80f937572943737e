// Pictures that declare more pixels than any icon or interstitial needs: measured by their header and
// refused before anything decodes them, never kept in the campaign cache, never put into an image.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../common/LoopbackHttpServer.h"
#include "../shell/TempDataDir.h"
#include "engine/DataDir.h"
#include "engine/Engine.h"
#include "engine/Http.h"
#include "engine/Image.h"
#include "engine/Platform.h"
#include "services/selfpromo/AssetDownloader.h"
#include "services/selfpromo/PictureCheck.h"
#include "services/selfpromo/SelfAd.h"
#include "services/selfpromo/UIUtils.h"

namespace {

using testing_support::LoopbackHttpServer;

// A whole, valid black-and-white PNG: one bit a pixel, so a big picture stays a small file (a
// 5000 x 5000 one is a few kB) while a decoder makes a byte or four of every pixel.
std::string OneBitPng(int width, int height) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n) {
            static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(data), n);
        },
        nullptr);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 1, PNG_COLOR_TYPE_GRAY,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    std::vector<png_byte> row(size_t(width + 7) / 8, 0);
    for (int y = 0; y < height; ++y) png_write_row(png, row.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// The first 33 bytes of a PNG (signature and header) with other dimensions: the rest is not needed to
// tell the picture apart, and never read.
std::string DeclaredPng(std::uint32_t width, std::uint32_t height) {
    std::string png = OneBitPng(8, 8);
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = char(width >> (24 - 8 * i));
        png[20 + i] = char(height >> (24 - 8 * i));
    }
    return png;
}

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(PictureBomb, TheHeaderTellsTheSizeOfEachFormat) {
    const std::string jpegHead = std::string("\xFF\xD8\xFF\xE0\x00\x04xx\xFF\xC0\x00\x11\x08", 13);
    auto jpeg = [&](int w, int h) {
        return jpegHead + char(h >> 8) + char(h & 255) + char(w >> 8) + char(w & 255) + std::string(12, '\0');
    };
    auto gif = [](int screenW, int frameW) {
        std::string g = "GIF89a";
        g += char(screenW & 255);
        g += char(screenW >> 8);
        g += std::string("\x0A\x00\x00\x00\x00", 5);              // height 10, no colour table
        g += std::string("\x21\xF9\x04\x00\x00\x00\x00\x00", 8);  // one extension
        g += std::string("\x2C\x00\x00\x00\x00", 5);
        g += char(frameW & 255);
        g += char(frameW >> 8);
        g += std::string("\x0A\x00\x00", 3);
        return g;
    };
    auto bmp = [](int w, int h) {
        std::string b = "BM" + std::string(12, '\0');
        b += std::string("\x28\x00\x00\x00", 4);
        for (int v : {w, h})
            for (int i = 0; i < 4; ++i) b += char((unsigned(v) >> (8 * i)) & 255);
        return b + std::string(8, '\0');
    };
    struct Case {
        const char* name;
        std::string bytes;
        bool acceptable;
    };
    const std::vector<Case> cases = {
        {"small PNG", OneBitPng(64, 48), true},
        {"PNG at the side limit", DeclaredPng(4096, 3900), true},
        {"PNG declaring 40000 x 40000", DeclaredPng(40000, 40000), false},
        {"PNG one pixel wider than the limit", DeclaredPng(4097, 16), false},
        {"PNG within the sides but over the pixel count", DeclaredPng(4096, 4000), false},
        {"PNG of zero pixels", DeclaredPng(0, 10), false},
        {"small JPEG", jpeg(640, 480), true},
        {"JPEG of 5000 x 5000", jpeg(5000, 5000), false},
        {"GIF", gif(10, 10), true},
        {"GIF whose frame is wider than its screen", gif(10, 9000), false},
        {"BMP", bmp(32, -32), true},
        {"BMP of 4097 x 1", bmp(4097, 1), false},
        {"WebP",
         std::string("RIFF\0\0\0\0WEBPVP8X", 16) + std::string(8, '\0') +
             std::string("\x3F\x01\x00\xEF\x00\x00", 6),
         true},
        {"WebP of 5000 x 240",
         std::string("RIFF\0\0\0\0WEBPVP8X", 16) + std::string(8, '\0') +
             std::string("\x87\x13\x00\xEF\x00\x00", 6),
         false},
        {"text", "<html>not found</html>", false},
        {"empty", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        EXPECT_EQ(PictureCheck::Acceptable(c.bytes, &why), c.acceptable) << why;
        if (!c.acceptable) EXPECT_FALSE(why.empty());
        // Every cut of the file (a download cut short) is refused or measured, never read past its end.
        for (size_t n = 0; n < std::min<size_t>(c.bytes.size(), 64); ++n)
            EXPECT_NO_THROW(PictureCheck::Acceptable(std::string_view(c.bytes).substr(0, n))) << n;
    }
    EXPECT_FALSE(PictureCheck::Acceptable("RIFF"));
}

// Runs frames (each polls the HTTP client) until `done` or about twenty seconds of waiting.
template <class Done>
void RunUntil(engine::Engine& eng, Done done) {
    for (int i = 0; i < 2000 && !done(); ++i) {
        eng.RunFrames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

constexpr const char* kList = R"({
  "icon": ["bomb_icon.png,1,com.other.bomb"],
  "app": [{"portrait_pic": ["bomb.png"], "url": "https://store.example.org/b", "id": "com.other.bomb"},
          {"portrait_pic": ["fine.png"], "url": "https://store.example.org/f", "id": "com.other.fine"}]})";

// A campaign server whose picture is a complete, valid 5000 x 5000 PNG of a few kB: refused at once
// (not asked again), not cached, its campaign never ready, the other campaign unharmed.
TEST(PictureBomb, ADownloadedBombNeverReachesTheCache) {
    engine::Platform::Reset();
    TempDataDir dir;
    LoopbackHttpServer server;
    const std::string bomb = OneBitPng(5000, 5000);
    ASSERT_LT(bomb.size(), 64u * 1024);
    server.Route("/conf", {.body = kList, .contentType = "application/json"});
    server.Route("/pic/bomb.png", {.body = bomb, .contentType = "image/png"});
    server.Route("/icon/bomb_icon.png", {.body = bomb, .contentType = "image/png"});
    server.Route("/pic/fine.png", {.body = OneBitPng(32, 32), .contentType = "image/png"});
    CapturedLog log;
    engine::Engine eng;
    engine::Http().Attach(eng);
    SelfAd* ad = SelfAd::Instance();
    ad->Init(server.Url("/conf"), server.Url("/icon/"), server.Url("/pic/"));
    RunUntil(eng, [&] {
        return ad->ListRead() && ad->GetAllAds().size() == 2 &&
               AssetDownloader::Instance()->taskList.empty() && !AssetDownloader::Instance()->isRunning;
    });
    const auto all = ad->GetAllAds();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_FALSE(all[0]->assetsPortrait[0]->isLoaded);
    EXPECT_FALSE(all[0]->assetsIcon[0]->isLoaded);
    EXPECT_FALSE(all[0]->IsPortraitLoaded());
    EXPECT_TRUE(all[1]->IsPortraitLoaded());
    EXPECT_EQ(server.RequestCount("/pic/bomb.png"), 1u);
    const std::string bombFile = AssetDownloader::CacheFilePath(server.Url("/pic/bomb.png"));
    EXPECT_FALSE(std::filesystem::exists(bombFile));
    EXPECT_FALSE(std::filesystem::exists(bombFile + ".part"));
    EXPECT_TRUE(log.Contains("5000 x 5000"));
    engine::Platform::Reset();
}

// A bomb already in the cache (kept by an earlier version): the next start drops it and asks again; a
// picture put into an image from the cache is measured too, refused, and removed.
TEST(PictureBomb, ABombInTheCacheIsDroppedAndNeverShown) {
    engine::Platform::Reset();
    TempDataDir dir;
    LoopbackHttpServer server;
    const std::string bomb = OneBitPng(5000, 5000);
    server.Route("/conf", {.body = kList, .contentType = "application/json"});
    server.Route("/pic/bomb.png", {.body = bomb, .contentType = "image/png"});
    const std::string bombFile = AssetDownloader::CacheFilePath(server.Url("/pic/bomb.png"));
    std::filesystem::create_directories(std::filesystem::path(bombFile).parent_path());
    std::ofstream(bombFile, std::ios::binary) << bomb;
    engine::Engine eng;
    engine::Http().Attach(eng);
    SelfAd* ad = SelfAd::Instance();
    ad->Init(server.Url("/conf"), server.Url("/icon/"), server.Url("/pic/"));
    RunUntil(eng, [&] {
        return ad->ListRead() && ad->GetAllAds().size() == 2 &&
               AssetDownloader::Instance()->taskList.empty() && !AssetDownloader::Instance()->isRunning;
    });
    ASSERT_EQ(ad->GetAllAds().size(), 2u);
    EXPECT_FALSE(ad->GetAllAds()[0]->assetsPortrait[0]->isLoaded);
    EXPECT_FALSE(std::filesystem::exists(bombFile));
    EXPECT_EQ(server.RequestCount("/pic/bomb.png"), 1u);

    // Straight into an image: the picture it had stays, the callback runs, the file goes.
    std::ofstream(bombFile, std::ios::binary) << DeclaredPng(40000, 40000);
    engine::Node* node = eng.SceneRoot()->CreateChild("Picture");
    auto* image = node->AddComponent<engine::Image>();
    bool called = false;
    image->StartTask(UIUtils::SetTexture(image, bombFile, [&] { called = true; }));
    RunUntil(eng, [&] { return called; });
    EXPECT_TRUE(called);
    EXPECT_FALSE(image->sprite);
    EXPECT_FALSE(std::filesystem::exists(bombFile));

    // A picture of a fine size comes decoded, so drawing it decodes nothing in a frame.
    const std::string fine = (dir.path / "fine.png").string();
    std::ofstream(fine, std::ios::binary) << OneBitPng(40, 30);
    called = false;
    image->StartTask(UIUtils::SetTexture(image, fine, [&] { called = true; }));
    RunUntil(eng, [&] { return called; });
    ASSERT_TRUE(image->sprite);
    ASSERT_TRUE(image->sprite->pixels);
    EXPECT_EQ(image->sprite->pixels->width, 40);
    EXPECT_EQ(image->sprite->pixels->height, 30);
    EXPECT_EQ(image->sprite->size.x, 40);
    EXPECT_TRUE(std::filesystem::exists(fine));  // not in the campaign cache: never removed
    engine::Platform::Reset();
}

}  // namespace
