#pragma once
// Sound output on SDL2_mixer. The device is opened once (Open); without a device, or headless, the
// audio layer runs silent: every call does nothing and reports nothing playing, and never errors.
//
// Clips are read and decoded on their first play with the device open (WAV, OGG, MP3 files from the
// resource store) and the decoded sound is kept; headless or without a device no clip is ever read.
// Each sound plays on a mixer channel; channels are added when all are busy.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Registry.h"
#include "engine/Resources.h"  // clip fields bind by resource path
#include "engine/Sprite.h"

struct Mix_Chunk;

namespace engine {

// A sound started on a channel. Reads as stopped once that channel plays something else.
struct Voice {
    int channel = -1;
    uint64_t serial = 0;
    explicit operator bool() const { return channel >= 0; }
};

class Audio {
public:
    static Audio& Instance();
    // Close() before SDL_Quit; the instance itself lives until the process ends.

    // Opens the output device (once; later calls return the first result). On failure logs one line
    // and stays silent.
    bool Open();
    void Close();
    bool Available() const { return open_; }

    void SetMasterVolume(float v);  // 0..1
    float MasterVolume() const { return master_; }
    void SetMuted(bool muted);
    bool Muted() const { return muted_; }

    // Starts the clip; an empty voice when silent or the clip does not decode. loops: 0 once, -1 forever.
    Voice Play(const AudioClipPtr& clip, float volume = 1.0f, int loops = 0);
    void Stop(const Voice& v);
    bool IsPlaying(const Voice& v) const;
    void SetVoiceVolume(const Voice& v, float volume);
    void StopAll();
    int PlayingCount() const;
    int ChannelCount() const { return int(channelVolume_.size()); }

    // Decoded chunk of a clip (cached; null when silent or undecodable).
    Mix_Chunk* Chunk(const AudioClipPtr& clip);
    // Frees every decoded chunk (stops everything first).
    void ClearCache();

private:
    Audio() = default;
    int FreeChannel();
    void ApplyVolume(int channel);

    bool tried_ = false, open_ = false, ownsSubsystem_ = false;
    float master_ = 1.0f;
    bool muted_ = false;
    uint64_t nextSerial_ = 1;
    std::vector<uint64_t> channelSerial_;
    std::vector<float> channelVolume_;
    struct Cached {
        AudioClipPtr clip;  // keeps the key's clip alive as long as the chunk
        Mix_Chunk* chunk = nullptr;
    };
    std::map<const AudioClip*, Cached> cache_;
};

// A sound emitter on a scene object. Stops when its object is deactivated or destroyed.
//
// Template keys: "clip" (resource path), "volume", "loop", "mute", "playOnAwake".
class AudioSource : public Component {
public:
    AudioClipPtr clip;
    bool loop = false;
    bool playOnAwake = false;

    float Volume() const { return volume_; }
    void SetVolume(float v);
    bool Mute() const { return mute_; }
    void SetMute(bool m);

    // Plays `clip` from the start (stops what Play started before; one-shots go on).
    void Play();
    void Stop();  // stops everything this source plays
    // Plays a clip once on a channel of its own, layered over what is playing.
    void PlayOneShot(const AudioClipPtr& clip, float volumeScale = 1.0f);
    // True while anything this source started is still sounding.
    bool IsPlaying() const;

    void OnEnable() override;
    void OnDisable() override { Stop(); }
    void OnDestroy() override { Stop(); }

    template <class C>
    static void Describe(ComponentType<C>& t) {
        t.Field("clip", &AudioSource::clip);
        t.Field("loop", &AudioSource::loop);
        t.Field("playOnAwake", &AudioSource::playOnAwake);
        t.Custom("volume", [](C& s, const Json& v, BindContext& ctx) {
            float f = 1;
            if (!FieldBinding<float>::Bind(f, v, ctx)) return false;
            s.SetVolume(f);
            return true;
        });
        t.Custom("mute", [](C& s, const Json& v, BindContext& ctx) {
            bool m = false;
            if (!FieldBinding<bool>::Bind(m, v, ctx)) return false;
            s.SetMute(m);
            return true;
        });
        t.Handler("Play", &AudioSource::Play);
        t.Handler("Stop", &AudioSource::Stop);
    }

private:
    float Effective(float scale) const { return mute_ ? 0.f : volume_ * scale; }
    float volume_ = 1.0f;
    bool mute_ = false;
    Voice main_;
    struct Shot {
        Voice voice;
        float scale;
    };
    std::vector<Shot> shots_;
};

}  // namespace engine
