#pragma once
// Plays short sound files by name (the buttons' click sounds) on a pool of audio sources that grows
// when every source is busy. On the phone profile each file keeps a player of its own, the way the
// platform's low-latency players are used there.
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Object.h"
#include "engine/Registry.h"
#include "engine/Task.h"
#include "shell/Singleton.h"

class AudioSourcePool : public Singleton<AudioSourcePool> {
public:
    // Folder of the sound files inside the resources.
    std::string defaultPath = "Sound/";
    std::vector<engine::Ref<engine::AudioSource>> mAudioSourceList;
    // Phone profile: one player per file path.
    std::map<std::string, engine::Ref<engine::AudioSource>> cachedAudios;

    // Plays defaultPath + filePath once, unless the game sound is switched off.
    void PlaySound(const std::string& filePath);

    static void Describe(engine::ComponentType<AudioSourcePool>&) {}

private:
    engine::Task LoadAndPlay(std::string path);
    void PlayCached(const std::string& path);
    // The first source not playing, or a new one added to the pool.
    engine::AudioSource* FreeSource();

    std::mutex mListLock;
};
