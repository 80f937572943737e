// Audio on SDL2_mixer (silent without a device) and the platform services.
#include <gtest/gtest.h>

#include <SDL_mixer.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Resources.h"

using namespace engine;

namespace {

// A mono 16-bit PCM WAV of a sine tone, as the resource store would hand it out.
AudioClipPtr ToneClip(const std::string& name, float seconds, int rate = 22050) {
    uint32_t samples = uint32_t(seconds * float(rate));
    uint32_t dataBytes = samples * 2;
    std::string d;
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) d.push_back(char((v >> (8 * i)) & 0xff)); };
    auto u16 = [&](uint16_t v) { for (int i = 0; i < 2; ++i) d.push_back(char((v >> (8 * i)) & 0xff)); };
    d += "RIFF";
    u32(36 + dataBytes);
    d += "WAVEfmt ";
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(uint32_t(rate));
    u32(uint32_t(rate) * 2);
    u16(2);
    u16(16);
    d += "data";
    u32(dataBytes);
    for (uint32_t i = 0; i < samples; ++i)
        u16(uint16_t(int16_t(8000 * std::sin(2 * 3.14159265 * 440 * double(i) / rate))));
    return AudioClip::FromBytes("Sound/" + name, std::move(d));
}

// Counts warning lines while alive.
struct WarningCounter {
    int warnings = 0;
    std::vector<std::string> lines;
    WarningCounter() {
        SetLogSink([this](LogLevel level, const std::string& line) {
            if (level >= LogLevel::Warning) {
                ++warnings;
                lines.push_back(line);
            }
        });
    }
    ~WarningCounter() { SetLogSink(nullptr); }
};

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* d = std::getenv("SDL_AUDIODRIVER");
        savedDriver_ = d ? d : "";
        hadDriver_ = d != nullptr;
        Audio::Instance().Close();
    }
    void TearDown() override {
        Audio::Instance().Close();
        Audio::Instance().SetMasterVolume(1);
        Audio::Instance().SetMuted(false);
        if (hadDriver_) setenv("SDL_AUDIODRIVER", savedDriver_.c_str(), 1);
        else unsetenv("SDL_AUDIODRIVER");
    }
    std::string savedDriver_;
    bool hadDriver_ = false;
};

}  // namespace

TEST_F(AudioTest, SilentWithoutADevice) {
    Engine eng;
    auto clip = ToneClip("tone", 0.5f);
    Node* n = eng.SceneRoot()->CreateChild("Speaker");
    auto* src = n->AddComponent<AudioSource>();
    src->clip = clip;

    // Never opened (headless): everything is a quiet no-op.
    {
        WarningCounter w;
        src->Play();
        src->PlayOneShot(clip, 0.5f);
        EXPECT_FALSE(src->IsPlaying());
        EXPECT_FALSE(Audio::Instance().Play(clip));
        EXPECT_EQ(Audio::Instance().PlayingCount(), 0);
        src->Stop();
        EXPECT_EQ(w.warnings, 0);
    }

    // A driver that does not exist: one line, then silence.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    {
        WarningCounter w;
        EXPECT_FALSE(Audio::Instance().Open());
        EXPECT_FALSE(Audio::Instance().Open());  // tried once
        EXPECT_FALSE(Audio::Instance().Available());
        src->Play();
        src->PlayOneShot(clip);
        src->SetVolume(0.2f);
        EXPECT_FALSE(src->IsPlaying());
        EXPECT_EQ(w.warnings, 1) << (w.lines.empty() ? "" : w.lines[0]);
    }
}

TEST_F(AudioTest, SourcesPlayOneShotsOnSeveralChannelsWithTheDummyDriver) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto& audio = Audio::Instance();
    ASSERT_TRUE(audio.Open());
    Engine eng;
    auto longClip = ToneClip("long", 3.0f);
    auto shortClip = ToneClip("short", 0.05f);

    Node* n = eng.SceneRoot()->CreateChild("Speaker");
    auto* music = n->AddComponent<AudioSource>();
    auto* sound = n->AddComponent<AudioSource>();
    music->PlayOneShot(longClip);
    music->PlayOneShot(longClip);
    sound->PlayOneShot(longClip, 0.5f);
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_TRUE(sound->IsPlaying());
    EXPECT_EQ(audio.PlayingCount(), 3);

    // More sounds than the mixer had channels: channels are added.
    int before = audio.ChannelCount();
    std::vector<Voice> voices;
    for (int i = 0; i < before + 4; ++i) voices.push_back(audio.Play(longClip));
    for (auto& v : voices) EXPECT_TRUE(audio.IsPlaying(v));
    EXPECT_GT(audio.ChannelCount(), before);
    EXPECT_EQ(audio.PlayingCount(), 3 + before + 4);
    for (auto& v : voices) audio.Stop(v);

    // Stopping one source leaves the other sounding; deactivating the object stops it too.
    music->Stop();
    EXPECT_FALSE(music->IsPlaying());
    EXPECT_TRUE(sound->IsPlaying());
    n->SetActive(false);
    EXPECT_FALSE(sound->IsPlaying());
    EXPECT_EQ(audio.PlayingCount(), 0);
    sound->PlayOneShot(longClip);  // inactive sources stay quiet
    EXPECT_FALSE(sound->IsPlaying());
    n->SetActive(true);

    // Volumes: source volume x master, zero while muted.
    Voice v = audio.Play(longClip, 1.0f);
    ASSERT_TRUE(v);
    audio.SetMasterVolume(0.5f);
    EXPECT_EQ(Mix_Volume(v.channel, -1), MIX_MAX_VOLUME / 2);
    audio.SetMuted(true);
    EXPECT_EQ(Mix_Volume(v.channel, -1), 0);
    audio.SetMuted(false);
    audio.SetVoiceVolume(v, 0.5f);
    EXPECT_EQ(Mix_Volume(v.channel, -1), MIX_MAX_VOLUME / 4);
    audio.Stop(v);

    // A short sound ends by itself, and a stale voice never reads as playing once its channel is reused.
    Voice shortVoice = audio.Play(shortClip);
    ASSERT_TRUE(shortVoice);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (audio.IsPlaying(shortVoice) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(audio.IsPlaying(shortVoice));
    Voice next = audio.Play(longClip);
    EXPECT_EQ(next.channel, shortVoice.channel);
    EXPECT_FALSE(audio.IsPlaying(shortVoice));
    EXPECT_TRUE(audio.IsPlaying(next));

    // Bytes that are no sound: nothing plays and the failure is logged once, not per play.
    auto junk = AudioClip::FromBytes("Sound/junk", "definitely not audio");
    WarningCounter w;
    EXPECT_FALSE(audio.Play(junk));
    EXPECT_FALSE(audio.Play(junk));
    EXPECT_EQ(w.warnings, 1);
}

// Clips of the resource store read their files on their first play with a device open, and let the
// bytes go once decoded. A file that went bad after the clip was bound gives one line and silence then.
TEST_F(AudioTest, FileClipsAreReadOnFirstPlayAndABadFileStaysSilentWithOneLine) {
    std::string root = (std::filesystem::temp_directory_path() / "pelloria-clips-XXXXXX").string();
    ASSERT_NE(mkdtemp(root.data()), nullptr);
    std::filesystem::create_directories(root + "/Sound");
    auto write = [&](const std::string& name, const std::string& bytes) {
        std::ofstream(root + "/Sound/" + name, std::ios::binary) << bytes;
    };
    const std::string tone = ToneClip("tone", 0.5f)->Data();
    write("good.wav", tone);
    write("junk.wav", "definitely not audio");
    write("gone.wav", tone);
    write("hollow.wav", tone);
    ASSERT_TRUE(Res().SetRoot(root));

    struct Case {
        const char* path;
        bool plays;
        const char* logged;  // what the one warning names ("" = none)
    };
    const Case cases[] = {
        {"Sound/good", true, ""},
        {"Sound/junk", false, "cannot decode 'Sound/junk'"},
        {"Sound/gone", false, "/Sound/gone.wav"},
        {"Sound/hollow", false, "'Sound/hollow'"},
    };
    std::vector<AudioClipPtr> clips;
    for (auto& c : cases) {
        auto r = Res().LoadAudio(c.path);
        ASSERT_TRUE(r.ok()) << r.error;
        clips.push_back(r.value);
    }
    EXPECT_EQ(Res().HeldAudioBytes(), 0u) << "bound clips read nothing";
    EXPECT_FALSE(Audio::Instance().Play(clips[0])) << "no device yet";
    EXPECT_EQ(Res().HeldAudioBytes(), 0u) << "a silent run never reads a clip";

    std::filesystem::remove(root + "/Sound/gone.wav");
    write("hollow.wav", "");
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_TRUE(Audio::Instance().Open());
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].path);
        WarningCounter w;
        Voice v = Audio::Instance().Play(clips[i]);
        EXPECT_EQ(bool(v), cases[i].plays);
        EXPECT_EQ(bool(Audio::Instance().Play(clips[i])), cases[i].plays) << "the second play as the first";
        if (*cases[i].logged) {
            ASSERT_EQ(w.warnings, 1);
            EXPECT_NE(w.lines[0].find(cases[i].logged), std::string::npos) << w.lines[0];
        } else {
            EXPECT_EQ(w.warnings, 0);
        }
        EXPECT_EQ(clips[i]->HeldBytes(), 0u) << "decoded or failed, the file's bytes are not kept";
    }
    Audio::Instance().Close();
    Res().SetRoot(Resources::DefaultRoot());
    std::filesystem::remove_all(root);
}

TEST(Platform, UrlOpenerAcceptsOnlyTheAllowedSchemes) {
    Platform::Reset();
    struct Case {
        const char* url;
        bool allowed;
    };
    const Case cases[] = {
        {"http://example.com/page", true},
        {"https://example.com/a?b=c#d", true},
        {"HTTPS://Example.com", true},
        {"https://user@host:8080/x", true},
        {"mailto:help@example.com?subject=Pelloria%20For%20Android&body=", true},
        {"market://details?id=com.pelloria.game", true},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"http://", false},
        {"https:///path-only", false},
        {"http:example.com", false},
        {"https://example.com/\nrm -rf", false},
        {"https://example.com/\t", false},
        {"-https://example.com", false},
        {"--help", false},
        {"", false},
        {"market:", false},
        {"intent://scan/#Intent;end", false},
        {"//example.com", false},
    };
    WarningCounter w;
    std::vector<std::string> expectedOpened;
    int refused = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(Platform::IsAllowedURL(c.url), c.allowed) << c.url;
        EXPECT_EQ(Platform::OpenURL(c.url), c.allowed) << c.url;
        if (c.allowed) expectedOpened.push_back(c.url);
        else ++refused;
    }
    // Test mode records instead of opening; every refusal is logged.
    EXPECT_EQ(Platform::OpenedURLs(), expectedOpened);
    EXPECT_EQ(w.warnings, refused);
    // The log line shows a control character escaped, not raw.
    for (auto& line : w.lines) EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    Platform::ClearOpenedURLs();
    EXPECT_TRUE(Platform::OpenedURLs().empty());
}

TEST(Platform, IdentityProfileBackgroundAndPackages) {
    Platform::Reset();
    EXPECT_EQ(Platform::AppVersion(), PELLORIA_VERSION);
    EXPECT_EQ(Platform::AppVersion(), "1.0.0");
    EXPECT_EQ(Platform::PackageIdentifier(), "com.pelloria.game");
    EXPECT_TRUE(Platform::InstalledPackages().empty());

    // The desktop build emulates the phone unless told otherwise.
    EXPECT_TRUE(Platform::IsAndroid());
    const std::pair<const char*, int> names[] = {{"android", 0}, {"IOS", 1}, {"Desktop", 2}, {"windows", -1}, {"", -1}};
    for (auto [text, want] : names) {
        PlatformProfile p = PlatformProfile::Desktop;
        bool ok = Platform::ParseProfile(text, p);
        EXPECT_EQ(ok, want >= 0) << text;
        if (ok) EXPECT_EQ(int(p), want) << text;
    }
    Platform::SetProfile(PlatformProfile::Ios);
    EXPECT_TRUE(Platform::IsIos());
    EXPECT_FALSE(Platform::IsAndroid());

    // Headless there is no window to minimise: a log line, nothing else. The window's hook is called.
    int minimised = 0;
    Platform::SendToBackground();
    Platform::SetSendToBackgroundHook([&] { ++minimised; });
    Platform::SendToBackground();
    EXPECT_EQ(minimised, 1);

    // Safe-area option values.
    const std::pair<const char*, bool> areas[] = {{"88,68", true}, {"88, 68, 10, 10", true}, {"0,0", true},
                                                  {"88", false},   {"88,", false},          {"a,b", false},
                                                  {"-5,0", false}, {"1,2,3", false},        {"1,2,3,4,5", false}};
    for (auto [text, ok] : areas) {
        SafeAreaInsets in;
        EXPECT_EQ(Platform::ParseSafeArea(text, in), ok) << text;
    }
    Platform::Reset();
    EXPECT_TRUE(Platform::IsAndroid());
}
