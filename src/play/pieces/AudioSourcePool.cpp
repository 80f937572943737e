/*
 * Plays a sound by one of two routes once the game sound setting allows it. On Android each path
 * gets its own child node and source, kept in a map and played again on later calls. Elsewhere a
 * coroutine loads the clip, waits a frame and takes an idle source from a shared list.
 */
#include "play/pieces/AudioSourcePool.h"

#include "data/DataSetting.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Resources.h"

using engine::AudioSource;

void AudioSourcePool::PlaySound(const std::string& filePath) {
    auto* setting = DataSetting::Instance();
    if (!setting || !setting->GetGameSound()) return;
    const std::string path = defaultPath + filePath;
    if (engine::Platform::IsAndroid()) {
        PlayCached(path);
        return;
    }
    StartTask(LoadAndPlay(path));
}

void AudioSourcePool::PlayCached(const std::string& path) {
    auto it = cachedAudios.find(path);
    // An entry whose reference has gone empty counts as a miss: a new player is built and replaces
    // it.
    if (it == cachedAudios.end() || !it->second) {
        auto clip = engine::Res().LoadAudio(path);
        if (!clip) return;  // logged by the resource store
        engine::Node* player = node()->CreateChild(path);
        auto* source = player->AddComponent<AudioSource>();
        source->clip = clip.value;
        it = cachedAudios.insert_or_assign(path, engine::Ref<AudioSource>(source)).first;
    }
    it->second->Play();
}

// The path is taken by value because the coroutine outlives the caller's string across the wait.
engine::Task AudioSourcePool::LoadAndPlay(std::string path) {
    auto clip = engine::Res().LoadAudio(path);
    if (!clip) co_return;  // logged by the resource store
    // The store loads at once; the wait keeps the play on the frame after the click, as a streamed load would.
    co_await engine::NextFrame();
    // Picked after the wait, so a source that became busy during that frame is not taken.
    AudioSource* source = FreeSource();
    source->clip = clip.value;
    source->SetVolume(1.0f);
    source->Play();
}

AudioSource* AudioSourcePool::FreeSource() {
    std::lock_guard<std::mutex> lock(mListLock);
    for (auto& ref : mAudioSourceList)
        if (AudioSource* s = ref.get(); s && !s->IsPlaying()) return s;
    auto* source = node()->AddComponent<AudioSource>();
    mAudioSourceList.push_back(source);
    return source;
}

PELLORIA_COMPONENT(AudioSourcePool);
