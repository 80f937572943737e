/*
 * Turns clips into sound on mixer channels. A play decodes the clip on first use, takes a free
 * channel, sets its volume and returns a voice that pairs the channel with a serial number. Later
 * calls compare that serial with the channel's current one, so a voice whose channel has been
 * reused no longer affects it. Two vectors indexed by channel hold the serials and the volumes
 * before master and mute, and they grow together with the mixer's channels. Nothing sounds until
 * Open has succeeded; sources hold voices and reach the mixer through the shared instance.
 */
#include "engine/Audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/Log.h"

namespace engine {
namespace {
constexpr int kInitialChannels = 16;
constexpr int kMaxChannels = 256;
}  // namespace

Audio& Audio::Instance() {
    // Never destroyed: SDL may already be shut down when static objects go.
    static Audio* audio = new Audio();
    return *audio;
}

// A failed attempt is remembered too: later calls return false without trying the device until
// Close clears tried_.
bool Audio::Open() {
    if (tried_) return open_;
    tried_ = true;
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            LogWarning(std::string("audio: no audio device (") + SDL_GetError() + "), running silent");
            return false;
        }
        // Remembered so that Close shuts the subsystem down only if it was started here, not when
        // the application already had it running.
        ownsSubsystem_ = true;
    }
    // Formats whose decoder is missing show up as decode failures of their clips.
    Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        LogWarning(std::string("audio: cannot open the audio device (") + Mix_GetError() + "), running silent");
        Mix_Quit();
        if (ownsSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        ownsSubsystem_ = false;
        return false;
    }
    // The mixer answers with the number of channels it really has. ChannelCount() is the size of
    // these vectors, so they are sized from that answer and not from the request.
    int n = Mix_AllocateChannels(kInitialChannels);
    channelSerial_.assign(size_t(n), 0);
    channelVolume_.assign(size_t(n), 1.0f);
    open_ = true;
    const char* driver = SDL_GetCurrentAudioDriver();
    LogInfo(std::string("audio: device open (") + (driver ? driver : "?") + ")");
    return true;
}

void Audio::Close() {
    if (open_) {
        // Playback stops first, then the chunks are freed, and both happen while the mixer is
        // still open.
        Mix_HaltChannel(-1);
        for (auto& [key, c] : cache_)
            if (c.chunk) Mix_FreeChunk(c.chunk);
        cache_.clear();
        Mix_CloseAudio();
        Mix_Quit();
        if (ownsSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    cache_.clear();
    channelSerial_.clear();
    channelVolume_.clear();
    open_ = false;
    ownsSubsystem_ = false;
    // Allows a fresh Open. nextSerial_ is not reset, so a voice from before the close cannot match
    // a sound started after reopening.
    tried_ = false;
}

void Audio::SetMasterVolume(float v) {
    master_ = std::clamp(v, 0.0f, 1.0f);
    for (int i = 0; i < ChannelCount(); ++i) ApplyVolume(i);
}

void Audio::SetMuted(bool muted) {
    muted_ = muted;
    for (int i = 0; i < ChannelCount(); ++i) ApplyVolume(i);
}

void Audio::ApplyVolume(int channel) {
    if (!open_ || channel < 0 || channel >= ChannelCount()) return;
    // Mute overrides the result but leaves the stored volume alone, so unmuting restores it. A
    // channel at 0.5 with master at 0.5 gives 0.25, which is 32 on the mixer's scale of 128.
    float v = muted_ ? 0.f : channelVolume_[size_t(channel)] * master_;
    Mix_Volume(channel, int(std::lround(std::clamp(v, 0.f, 1.f) * MIX_MAX_VOLUME)));
}

Mix_Chunk* Audio::Chunk(const AudioClipPtr& clip) {
    if (!open_ || !clip) return nullptr;
    auto it = cache_.find(clip.get());
    if (it != cache_.end()) return it->second.chunk;
    // The clip's file is read here, on its first play with a device open; once decoded its bytes are
    // let go (the chunk holds the samples).
    Mix_Chunk* chunk = nullptr;
    const std::string& data = clip->Data();
    if (data.empty()) {
        // A clip with a file has already logged its failure in Data(), so only one made in memory
        // is reported here.
        if (clip->file.empty()) LogWarning("audio: clip '" + clip->path + "' has no data");
    } else {
        // The stream reads the clip's own bytes without copying them, so Release has to wait until
        // decoding is over. The 1 makes the loader close the stream, also on failure.
        SDL_RWops* rw = SDL_RWFromConstMem(data.data(), int(data.size()));
        chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
        if (!chunk) LogWarning("audio: cannot decode '" + clip->path + "': " + Mix_GetError());
        clip->Release();
    }
    // Failures are cached too: one log line per clip, not one per play.
    cache_[clip.get()] = Cached{clip, chunk};
    return chunk;
}

// Cached failures go as well, so the next play of such a clip tries to decode it again.
void Audio::ClearCache() {
    if (open_) Mix_HaltChannel(-1);
    for (auto& [key, c] : cache_)
        if (c.chunk) Mix_FreeChunk(c.chunk);
    cache_.clear();
}

int Audio::FreeChannel() {
    int n = ChannelCount();
    for (int i = 0; i < n; ++i)
        if (!Mix_Playing(i)) return i;
    if (n >= kMaxChannels) return -1;
    // Doubling takes 16 to 32, 64, 128 and 256. The old channels were 0 to n-1, so n is the first
    // new one.
    int want = std::min(std::max(n * 2, kInitialChannels), kMaxChannels);
    int got = Mix_AllocateChannels(want);
    if (got <= n) return -1;
    channelSerial_.resize(size_t(got), 0);
    channelVolume_.resize(size_t(got), 1.0f);
    return n;
}

Voice Audio::Play(const AudioClipPtr& clip, float volume, int loops) {
    if (!open_ || !clip) return {};
    Mix_Chunk* chunk = Chunk(clip);
    if (!chunk) return {};
    int ch = FreeChannel();
    if (ch < 0) {
        LogDebug("audio: every channel busy, '" + clip->path + "' skipped");
        return {};
    }
    // Set before the sound starts; otherwise it would begin at the volume the channel's previous
    // sound left behind.
    channelVolume_[size_t(ch)] = std::clamp(volume, 0.f, 1.f);
    ApplyVolume(ch);
    if (Mix_PlayChannel(ch, chunk, loops) < 0) {
        LogDebug("audio: cannot play '" + clip->path + "': " + Mix_GetError());
        return {};
    }
    uint64_t serial = nextSerial_++;
    channelSerial_[size_t(ch)] = serial;
    return {ch, serial};
}

bool Audio::IsPlaying(const Voice& v) const {
    if (!open_ || v.channel < 0 || v.channel >= ChannelCount()) return false;
    return channelSerial_[size_t(v.channel)] == v.serial && Mix_Playing(v.channel) != 0;
}

void Audio::Stop(const Voice& v) {
    if (IsPlaying(v)) Mix_HaltChannel(v.channel);
}

void Audio::SetVoiceVolume(const Voice& v, float volume) {
    if (!IsPlaying(v)) return;
    channelVolume_[size_t(v.channel)] = std::clamp(volume, 0.f, 1.f);
    ApplyVolume(v.channel);
}

void Audio::StopAll() {
    if (open_) Mix_HaltChannel(-1);
}

int Audio::PlayingCount() const { return open_ ? Mix_Playing(-1) : 0; }

// ---------------------------------------------------------------- AudioSource

void AudioSource::SetVolume(float v) {
    volume_ = std::clamp(v, 0.f, 1.f);
    auto& a = Audio::Instance();
    a.SetVoiceVolume(main_, Effective(1));
    // Every shot keeps its own scale, so a source volume of 0.5 puts a shot of scale 0.8 at 0.4.
    for (auto& s : shots_) a.SetVoiceVolume(s.voice, Effective(s.scale));
}

void AudioSource::SetMute(bool m) {
    mute_ = m;
    // Effective reads mute_, so setting the unchanged volume again pushes the new state to the
    // playing voices.
    SetVolume(volume_);
}

void AudioSource::Play() {
    if (!IsActiveAndEnabled()) return;
    auto& a = Audio::Instance();
    a.Stop(main_);
    main_ = a.Play(clip, Effective(1), loop ? -1 : 0);
}

void AudioSource::PlayOneShot(const AudioClipPtr& c, float volumeScale) {
    if (!IsActiveAndEnabled() || !c) return;
    auto& a = Audio::Instance();
    // Finished shots are dropped here, which keeps the list from growing with each call.
    std::erase_if(shots_, [&](const Shot& s) { return !a.IsPlaying(s.voice); });
    // Not capped at 1: volume 0.5 with scale 1.5 plays at 0.75, and Play clamps the product.
    float scale = std::max(volumeScale, 0.f);
    if (Voice v = a.Play(c, Effective(scale), 0)) shots_.push_back({v, scale});
}

void AudioSource::Stop() {
    auto& a = Audio::Instance();
    a.Stop(main_);
    main_ = {};
    for (auto& s : shots_) a.Stop(s.voice);
    shots_.clear();
}

bool AudioSource::IsPlaying() const {
    auto& a = Audio::Instance();
    if (a.IsPlaying(main_)) return true;
    for (auto& s : shots_)
        if (a.IsPlaying(s.voice)) return true;
    return false;
}

void AudioSource::OnEnable() {
    if (playOnAwake && clip) Play();
}

PELLORIA_COMPONENT(AudioSource);

}  // namespace engine
