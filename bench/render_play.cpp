// Drawing the real level play screen with the software renderer (the headless renderer, and the
// window's fallback): a late level with balls in flight at the game's speed-up, drawn into a 720 x
// 1280 frame. Reports the median and the slowest of the measured frames, the game advancing one
// frame between draws; and the cost of a screenshot (draw, read back, PNG). --no-cache draws every
// submission as it comes (no drawn-size sprites, no kept start of the frame): the reference.
//
//   bench_render_play [--level 1000] [--frames 200] [--width 720 --height 1280] [--shot FILE] [--no-cache]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "LevelPlay.h"
#include "engine/Renderer.h"

int main(int argc, char** argv) {
    int level = 1000, frames = 200, width = 720, height = 1280;
    std::string shot;
    bool cache = true;
    for (int i = 1; i < argc; ++i) {
        const char* value = i + 1 < argc ? argv[i + 1] : "";
        if (!std::strcmp(argv[i], "--no-cache")) cache = false;
        else if (!std::strcmp(argv[i], "--level")) level = std::atoi(value), ++i;
        else if (!std::strcmp(argv[i], "--frames")) frames = std::max(1, std::atoi(value)), ++i;
        else if (!std::strcmp(argv[i], "--width")) width = std::atoi(value), ++i;
        else if (!std::strcmp(argv[i], "--height")) height = std::atoi(value), ++i;
        else if (!std::strcmp(argv[i], "--shot")) shot = value, ++i;
    }
    levelplay::LevelPlay play(1);
    auto renderer = engine::Renderer::CreateOffscreen(width, height);
    if (!renderer) return 1;
    renderer->SetDrawCaching(cache);
    renderer->Attach(play.eng);
    std::string error;
    if (!play.Start(level - 1, error)) {
        std::fprintf(stderr, "level %d: %s\n", level, error.c_str());
        return 1;
    }
    play.Shoot(100);
    // Into the speed-up, with the stream of balls well under way.
    constexpr int kFlying = 40;
    for (int i = 0; i < 60 * 30 && (play.eng.TimeScale() < 2 || play.Flying() < kFlying); ++i) play.eng.RunFrames(1);
    if (play.eng.TimeScale() < 2 || play.Flying() < kFlying) {
        // A level whose shot never gets this many balls in the air would measure a quiet board.
        std::fprintf(stderr, "level %d never has %d balls in flight at time scale 2: choose another --level\n", level,
                     kFlying);
        return 1;
    }
    using Clock = std::chrono::steady_clock;
    std::vector<double> ms;
    int64_t drawn = 0, submitted = 0;
    int minFlying = 1 << 30, maxFlying = 0;
    for (int i = 0; i < frames; ++i) {
        play.eng.RunFrames(1);
        minFlying = std::min(minFlying, play.Flying());
        maxFlying = std::max(maxFlying, play.Flying());
        auto t0 = Clock::now();
        renderer->RenderFrame();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        drawn += renderer->LastStats().drawn;
        submitted += renderer->LastStats().batches;
    }
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    const auto& st = renderer->LastStats();
    std::printf("level %d play screen, %dx%d software renderer, %d frames with %d-%d balls in flight: "
                "median %.2f ms, 90th percentile %.2f ms, slowest %.2f ms per frame "
                "(last frame: %d graphics, %d submissions, %d cached textures, %d drawn-size sprites, %.1f MB of "
                "texture pixels; %.0f%% of all submissions handed to SDL)\n",
                level, width, height, frames, minFlying, maxFlying, sorted[sorted.size() / 2],
                sorted[sorted.size() * 9 / 10], sorted.back(), st.graphics, st.batches, st.textures, st.sizedTextures,
                double(st.textureBytes) / (1 << 20), submitted ? 100.0 * double(drawn) / double(submitted) : 0.0);
    if (!shot.empty()) {
        auto t0 = Clock::now();
        bool ok = renderer->Screenshot(shot, &error);
        double t = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        if (!ok) {
            std::fprintf(stderr, "screenshot: %s\n", error.c_str());
            return 1;
        }
        std::printf("screenshot %s: %.1f ms\n", shot.c_str(), t);
    }
    if (cache) {
        // The same frame drawn with every submission as it comes: how far the caches moved pixels.
        engine::PixelBuffer cached = renderer->CaptureFrame();
        renderer->SetDrawCaching(false);
        engine::PixelBuffer reference = renderer->CaptureFrame();
        int maxChannel = 0;
        size_t differ = 0, over2 = 0;
        for (size_t i = 0; i < cached.argb.size() && cached.argb.size() == reference.argb.size(); ++i) {
            int m = 0;
            for (int shift : {0, 8, 16})
                m = std::max(m, std::abs(int((cached.argb[i] >> shift) & 0xFF) - int((reference.argb[i] >> shift) & 0xFF)));
            maxChannel = std::max(maxChannel, m);
            differ += m > 0;
            over2 += m > 2;
        }
        std::printf("cached against uncached drawing of the last frame: %zu of %zu pixels differ (%zu by more than 2), "
                    "largest channel difference %d\n",
                    differ, cached.argb.size(), over2, maxChannel);
    }
    return 0;
}
