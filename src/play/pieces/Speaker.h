#pragma once
// The game's sound board: one operation per game sound, silent while the sound switch is off.
//
// For now it carries the sounds the game controller plays when its pop-ups open; the other game
// sounds come with the play pieces.
#include "engine/Audio.h"
#include "engine/Object.h"
#include "engine/Registry.h"
#include "shell/Singleton.h"

class Speaker : public Singleton<Speaker> {
public:
    // Plays every sound of this board.
    engine::Ref<engine::AudioSource> mMusic;
    engine::AudioClipPtr mAudioGetGift, mAudioHitDeadLine, mAudioGameWin, mAudioGameLose;
    // The sound switch, read from the settings when the speaker is created.
    bool mSoundIsOn = true;

    void PlayHitDeadLine() { Play(mAudioHitDeadLine); }
    void PlayGameWin() { Play(mAudioGameWin); }
    void PlayGameLose() { Play(mAudioGameLose); }
    void PlayGetGift() { Play(mAudioGetGift); }
    // The game has no background music: nothing to switch.
    void SetGameMusic(bool isOn) {}

    void Awake() override;

    static void Describe(engine::ComponentType<Speaker>& t) {
        t.Field("mMusic", &Speaker::mMusic);
        t.Field("mAudioGetGift", &Speaker::mAudioGetGift);
        t.Field("mAudioHitDeadLine", &Speaker::mAudioHitDeadLine);
        t.Field("mAudioGameWin", &Speaker::mAudioGameWin);
        t.Field("mAudioGameLose", &Speaker::mAudioGameLose);
    }

private:
    void Play(const engine::AudioClipPtr& clip);
};
