// The sound board's clips and the button click: each must load the way the game loads it, be
// short, audible and distinct.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kSound = fs::path(PELLORIA_SOURCE_RESOURCES) / "Sound";

struct Expected {
    const char* file;
    double minSeconds, maxSeconds;
};

// Short cues are kept short on purpose: the brick hit and the click play many times a second.
const Expected kClips[] = {
    {"get_gift.wav", 0.5, 1.5},       {"shoot.wav", 0.05, 0.3},           {"next_floor.wav", 0.1, 0.6},
    {"hit_brick.wav", 0.05, 0.12},    {"hit_ball.wav", 0.1, 0.5},         {"hit_coin.wav", 0.1, 0.6},
    {"hit_double_life.wav", 0.2, 0.8}, {"hit_faker.wav", 0.1, 0.6},        {"hit_laser.wav", 0.1, 0.6},
    {"break_brick.wav", 0.08, 0.4},   {"clean_brick.wav", 0.3, 1.5},      {"hit_dead_line.wav", 0.3, 1.5},
    {"game_win.wav", 0.6, 1.5},       {"game_lose.wav", 0.6, 1.5},        {"get_star.wav", 0.2, 1.0},
    {"new_checkpoint.wav", 0.4, 1.5}, {"bomb.wav", 0.4, 1.5},             {"btn_click.wav", 0.05, 0.15},
};

class AudioEnv {
public:
    AudioEnv() {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        audio_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        if (audio_) mixer_ = Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) == 0;
    }
    ~AudioEnv() {
        if (mixer_) Mix_CloseAudio();
        if (audio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    bool Mixer() const { return mixer_; }

private:
    bool audio_ = false, mixer_ = false;
};

// Length of a decoded chunk in seconds, in the format the mixer was opened with.
double ChunkSeconds(const Mix_Chunk* chunk) {
    int freq = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&freq, &format, &channels);
    const int bytes = SDL_AUDIO_BITSIZE(format) / 8;
    return double(chunk->alen) / (double(freq) * channels * bytes);
}

}  // namespace

TEST(Sound, WavClipsAre16BitMonoShortAudibleAndDistinct) {
    std::map<std::string, std::string> seen;  // PCM bytes -> file
    for (const auto& c : kClips) {
        const fs::path p = kSound / c.file;
        SDL_AudioSpec wavFormat{};
        Uint8* buf = nullptr;
        Uint32 len = 0;
        ASSERT_NE(SDL_LoadWAV(p.string().c_str(), &wavFormat, &buf, &len), nullptr) << c.file << ": " << SDL_GetError();
        EXPECT_EQ(wavFormat.freq, 44100) << c.file;
        EXPECT_EQ(wavFormat.format, AUDIO_S16LSB) << c.file;
        EXPECT_EQ(wavFormat.channels, 1) << c.file;
        const size_t n = len / 2;
        const double seconds = double(n) / 44100;
        EXPECT_GE(seconds, c.minSeconds) << c.file;
        EXPECT_LE(seconds, c.maxSeconds) << c.file;
        EXPECT_LT(fs::file_size(p), 128u * 1024) << c.file;

        const Sint16* pcm = reinterpret_cast<const Sint16*>(buf);
        int peak = 0;
        for (size_t i = 0; i < n; ++i) peak = std::max(peak, std::abs(int(pcm[i])));
        EXPECT_GT(peak, 32767 / 4) << c.file << " is nearly silent";
        ASSERT_GT(n, 0u);
        // Fades at both ends: no click when a clip starts or is cut off at its end.
        EXPECT_LT(std::abs(int(pcm[0])), 600) << c.file;
        EXPECT_LT(std::abs(int(pcm[n - 1])), 600) << c.file;

        const std::string bytes(reinterpret_cast<const char*>(buf), len);
        auto [it, fresh] = seen.emplace(bytes, c.file);
        EXPECT_TRUE(fresh) << c.file << " is the same sound as " << it->second;
        SDL_FreeWAV(buf);
    }
}

TEST(Sound, EveryClipAndTheMp3ClickLoadThroughTheMixer) {
    AudioEnv env;
    if (!env.Mixer()) GTEST_SKIP() << "mixer cannot open: " << Mix_GetError();
    std::vector<Expected> files(std::begin(kClips), std::end(kClips));
    // The button click is named by its file name and is an MP3; the encoder pads a few frames.
    files.push_back({"btn_click.mp3", 0.05, 0.25});
    for (const auto& c : files) {
        const fs::path p = kSound / c.file;
        SDL_RWops* rw = SDL_RWFromFile(p.string().c_str(), "rb");
        ASSERT_NE(rw, nullptr) << c.file << ": " << SDL_GetError();
        Mix_Chunk* chunk = Mix_LoadWAV_RW(rw, 1);
        ASSERT_NE(chunk, nullptr) << c.file << ": " << Mix_GetError();
        const double seconds = ChunkSeconds(chunk);
        EXPECT_GE(seconds, c.minSeconds) << c.file;
        EXPECT_LE(seconds, c.maxSeconds) << c.file;
        Mix_FreeChunk(chunk);
    }
}
