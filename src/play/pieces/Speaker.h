#pragma once
// The game's sound board: one operation per game sound, each silent while the sound switch is off.
// Both audio sources and every clip come from the scene; the brick hit has a source of its own so a
// rain of hits never cuts the other sounds.
#include "engine/Audio.h"
#include "engine/Object.h"
#include "engine/Registry.h"
#include "shell/Singleton.h"

class Speaker : public Singleton<Speaker> {
public:
    // Plays every game sound except the brick hit.
    engine::Ref<engine::AudioSource> mMusic;
    // Plays the brick hit.
    engine::Ref<engine::AudioSource> mSound;
    engine::AudioClipPtr mAudioGetGift, mAudioShoot, mAudioNextFloor, mAudioHitBrick, mAudioHitBall, mAudioHitCoin,
        mAudioHitDoubleLife, mAudioHitFaker, mAudioHitLaser, mAudioBreakBrick, mAudioCleanBrick, mAudioHitDeadLine,
        mAudioGameWin, mAudioGameLose, mAudioGetStar, mAudioNewCheckpoint, mAudioBomb;
    // The sound switch, read from the settings when the speaker is created.
    bool mSoundIsOn = true;

    void PlayShoot() { Play(mAudioShoot, mMusic); }
    void PlayHitBrick() { Play(mAudioHitBrick, mSound); }
    void PlayBreakBrick() { Play(mAudioBreakBrick, mMusic); }
    void PlayBomb() { Play(mAudioBomb, mMusic); }
    void PlayHitBall() { Play(mAudioHitBall, mMusic); }
    void PlayHitCoin() { Play(mAudioHitCoin, mMusic); }
    void PlayHitDoubleLife() { Play(mAudioHitDoubleLife, mMusic); }
    void PlayHitFaker() { Play(mAudioHitFaker, mMusic); }
    void PlayHitLaser() { Play(mAudioHitLaser, mMusic); }
    void PlayNextFloor() { Play(mAudioNextFloor, mMusic); }
    void PlayCleanBrick() { Play(mAudioCleanBrick, mMusic); }
    void PlayHitDeadLine() { Play(mAudioHitDeadLine, mMusic); }
    void PlayGameWin() { Play(mAudioGameWin, mMusic); }
    void PlayGameLose() { Play(mAudioGameLose, mMusic); }
    void PlayGetStar() { Play(mAudioGetStar, mMusic); }
    void PlayNewCheckpoint() { Play(mAudioNewCheckpoint, mMusic); }
    void PlayGetGift() { Play(mAudioGetGift, mMusic); }

    // Switches the game sound and saves the choice in the settings.
    void SetGameSound(bool isOn);
    // The game has no background music: nothing to switch.
    void SetGameMusic(bool isOn) {}

    void Awake() override;

    static void Describe(engine::ComponentType<Speaker>& t) {
        t.Field("mMusic", &Speaker::mMusic);
        t.Field("mSound", &Speaker::mSound);
        t.Field("mAudioGetGift", &Speaker::mAudioGetGift);
        t.Field("mAudioShoot", &Speaker::mAudioShoot);
        t.Field("mAudioNextFloor", &Speaker::mAudioNextFloor);
        t.Field("mAudioHitBrick", &Speaker::mAudioHitBrick);
        t.Field("mAudioHitBall", &Speaker::mAudioHitBall);
        t.Field("mAudioHitCoin", &Speaker::mAudioHitCoin);
        t.Field("mAudioHitDoubleLife", &Speaker::mAudioHitDoubleLife);
        t.Field("mAudioHitFaker", &Speaker::mAudioHitFaker);
        t.Field("mAudioHitLaser", &Speaker::mAudioHitLaser);
        t.Field("mAudioBreakBrick", &Speaker::mAudioBreakBrick);
        t.Field("mAudioCleanBrick", &Speaker::mAudioCleanBrick);
        t.Field("mAudioHitDeadLine", &Speaker::mAudioHitDeadLine);
        t.Field("mAudioGameWin", &Speaker::mAudioGameWin);
        t.Field("mAudioGameLose", &Speaker::mAudioGameLose);
        t.Field("mAudioGetStar", &Speaker::mAudioGetStar);
        t.Field("mAudioNewCheckpoint", &Speaker::mAudioNewCheckpoint);
        t.Field("mAudioBomb", &Speaker::mAudioBomb);
    }

private:
    void Play(const engine::AudioClipPtr& clip, const engine::Ref<engine::AudioSource>& source);
};
