// The sound board and the button click sound, played for real on SDL's dummy audio driver.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "../shell/TempDataDir.h"
#include "data/DataSetting.h"
#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Platform.h"
#include "engine/PrefStore.h"
#include "engine/Template.h"
#include "play/pieces/AudioSourcePool.h"
#include "play/pieces/Speaker.h"
#include "play/pieces/UIButton.h"

using engine::Node;

namespace {

// Opens audio on SDL's dummy driver for each test and puts the process back as it was afterwards.
// The audio and platform singletons and the environment outlive a test, so whatever SetUp changes
// TearDown has to undo. The tests make a Speaker or a UIButton under the scene root and read the
// playing state of its audio sources.
class SpeakerTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* d = std::getenv("SDL_AUDIODRIVER");
        hadDriver_ = d != nullptr;
        // Copied into a string because a later setenv may invalidate the pointer from getenv.
        // hadDriver_ keeps an unset variable apart from one set to an empty text.
        savedDriver_ = d ? d : "";
        // SDL reads the variable when its audio starts, so a device that is already open has to be
        // closed before the driver name is changed.
        engine::Audio::Instance().Close();
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_TRUE(engine::Audio::Instance().Open());
        engine::Platform::SetProfile(engine::PlatformProfile::Desktop);
    }
    void TearDown() override {
        engine::Platform::Reset();
        engine::Audio::Instance().Close();
        if (hadDriver_)
            setenv("SDL_AUDIODRIVER", savedDriver_.c_str(), 1);
        else
            unsetenv("SDL_AUDIODRIVER");
    }

    // Returns null when the prefab cannot be made, so callers assert on the result before they use
    // it.
    Speaker* MakeSpeaker() {
        Node* n = engine::Instantiate("Prefabs/Speaker", eng.SceneRoot());
        return n ? n->GetComponent<Speaker>() : nullptr;
    }
    UIButton* MakeButton() {
        Node* n = eng.SceneRoot()->CreateChild("Button");
        return n->AddComponent<UIButton>();
    }
    // Stops both sources, so that whatever plays afterwards was started by the next call.
    static void Quiet(Speaker* s) {
        s->mMusic->Stop();
        s->mSound->Stop();
    }
    // Searches the stored text rather than the speaker's flag, which shows that the switch was
    // really written out. The match is literal: a space after the colon would not be found.
    static bool SavedSound() {
        return engine::PrefStore::Instance().GetString(DataSetting::SaveName).find("\"sound\":true") !=
               std::string::npos;
    }

    // Declared before the engine, so the temporary data directory is set up first and goes away
    // last.
    TempDataDir data;
    engine::Engine eng;
    std::string savedDriver_;
    bool hadDriver_ = false;
};

// One row ties a play method to the clip member and the sound file it should use. The member
// pointers are applied to a live speaker, as in s->*k.clip, so one loop can cover all the
// operations.
struct Sound {
    const char* op;
    void (Speaker::*play)();
    engine::AudioClipPtr Speaker::*clip;
    const char* file;
    bool onHitSource;  // mSound rather than mMusic
};

// Both the clip test and the switch test walk this table, so a new play method is covered by
// adding a row. PlayHitBrick is the one row that expects mSound.
const Sound kSounds[] = {
    {"PlayShoot", &Speaker::PlayShoot, &Speaker::mAudioShoot, "shoot", false},
    {"PlayHitBrick", &Speaker::PlayHitBrick, &Speaker::mAudioHitBrick, "hit_brick", true},
    {"PlayBreakBrick", &Speaker::PlayBreakBrick, &Speaker::mAudioBreakBrick, "break_brick", false},
    {"PlayBomb", &Speaker::PlayBomb, &Speaker::mAudioBomb, "bomb", false},
    {"PlayHitBall", &Speaker::PlayHitBall, &Speaker::mAudioHitBall, "hit_ball", false},
    {"PlayHitCoin", &Speaker::PlayHitCoin, &Speaker::mAudioHitCoin, "hit_coin", false},
    {"PlayHitDoubleLife", &Speaker::PlayHitDoubleLife, &Speaker::mAudioHitDoubleLife, "hit_double_life", false},
    {"PlayHitFaker", &Speaker::PlayHitFaker, &Speaker::mAudioHitFaker, "hit_faker", false},
    {"PlayHitLaser", &Speaker::PlayHitLaser, &Speaker::mAudioHitLaser, "hit_laser", false},
    {"PlayNextFloor", &Speaker::PlayNextFloor, &Speaker::mAudioNextFloor, "next_floor", false},
    {"PlayCleanBrick", &Speaker::PlayCleanBrick, &Speaker::mAudioCleanBrick, "clean_brick", false},
    {"PlayHitDeadLine", &Speaker::PlayHitDeadLine, &Speaker::mAudioHitDeadLine, "hit_dead_line", false},
    {"PlayGameWin", &Speaker::PlayGameWin, &Speaker::mAudioGameWin, "game_win", false},
    {"PlayGameLose", &Speaker::PlayGameLose, &Speaker::mAudioGameLose, "game_lose", false},
    {"PlayGetStar", &Speaker::PlayGetStar, &Speaker::mAudioGetStar, "get_star", false},
    {"PlayNewCheckpoint", &Speaker::PlayNewCheckpoint, &Speaker::mAudioNewCheckpoint, "new_checkpoint", false},
    {"PlayGetGift", &Speaker::PlayGetGift, &Speaker::mAudioGetGift, "get_gift", false},
};

}  // namespace

TEST_F(SpeakerTest, EveryOperationPlaysItsClipOnItsSource) {
    Speaker* s = MakeSpeaker();
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(Speaker::Instance(), s);
    ASSERT_TRUE(s->mMusic && s->mSound);
    EXPECT_TRUE(s->mSoundIsOn);
    for (const auto& k : kSounds) {
        const auto& clip = s->*k.clip;
        ASSERT_TRUE(clip) << k.op;
        // Only the end of the path is compared, as the clip may carry a directory in front: the
        // first row looks for Sound/shoot.wav.
        EXPECT_NE(clip->file.find(std::string("Sound/") + k.file + ".wav"), std::string::npos) << k.op << ": " << clip->file;
        // Without this the clip of the previous row could still be sounding and satisfy or spoil
        // the checks for this one.
        Quiet(s);
        (s->*k.play)();
        // The two checks together demand that exactly one source plays, so a sound started on both
        // would fail.
        EXPECT_EQ(s->mSound->IsPlaying(), k.onHitSource) << k.op;
        EXPECT_EQ(s->mMusic->IsPlaying(), !k.onHitSource) << k.op;
    }
}

TEST_F(SpeakerTest, TheSoundSwitchSilencesEverythingAndIsSaved) {
    Speaker* s = MakeSpeaker();
    ASSERT_NE(s, nullptr);
    UIButton* button = MakeButton();
    int clicks = 0;
    button->onClick.AddListener([&clicks] { ++clicks; });

    s->SetGameSound(false);
    EXPECT_FALSE(SavedSound());
    for (const auto& k : kSounds) {
        Quiet(s);
        (s->*k.play)();
        EXPECT_FALSE(s->mSound->IsPlaying() || s->mMusic->IsPlaying()) << k.op;
    }
    button->Click();
    // Frames pass before the check, so a click sound that starts a little after the click would be
    // noticed too.
    eng.RunFrames(2);
    EXPECT_EQ(clicks, 1) << "the click itself still happens";
    for (auto& src : AudioSourcePool::Instance()->mAudioSourceList) EXPECT_FALSE(src->IsPlaying());

    s->SetGameSound(true);
    EXPECT_TRUE(SavedSound());
    Quiet(s);
    s->PlayShoot();
    EXPECT_TRUE(s->mMusic->IsPlaying()) << "back on at once";
    button->Click();
    eng.RunFrames(1);
    ASSERT_FALSE(AudioSourcePool::Instance()->mAudioSourceList.empty());
    EXPECT_TRUE(AudioSourcePool::Instance()->mAudioSourceList.back()->IsPlaying());
}

TEST_F(SpeakerTest, ASpeakerMadeWithSoundOffStartsSilent) {
    // The setting is changed before the speaker exists, so the speaker has to read it while it is
    // being made. The test above covers the other way, switching a live speaker.
    DataSetting::Instance()->SetGameSound(false);
    Speaker* s = MakeSpeaker();
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->mSoundIsOn);
    s->PlayBomb();
    EXPECT_FALSE(s->mMusic->IsPlaying());
}

TEST_F(SpeakerTest, ButtonsClickWithTheirSoundOnAFreeSource) {
    UIButton* button = MakeButton();
    EXPECT_EQ(button->mAudioName, "btn_click.mp3");
    std::vector<int> seen;
    button->onClick.AddListener([&seen] { seen.push_back(1); });

    button->Click();
    // Checked before any frame has run: the listener is called within Click itself, while the
    // sound is given a frame to start.
    EXPECT_EQ(seen.size(), 1u);
    eng.RunFrames(1);
    // A reference to the live list, so its growth from one source to two below is seen without
    // fetching it again.
    auto& sources = AudioSourcePool::Instance()->mAudioSourceList;
    ASSERT_EQ(sources.size(), 1u);
    EXPECT_TRUE(sources[0]->IsPlaying());
    ASSERT_TRUE(sources[0]->clip);
    EXPECT_NE(sources[0]->clip->file.find("btn_click.mp3"), std::string::npos);

    // While the first click still sounds, a second one takes a new source.
    button->Click();
    eng.RunFrames(1);
    EXPECT_EQ(sources.size(), 2u);
    EXPECT_TRUE(sources[1]->IsPlaying());

    // A button that cannot be clicked makes no sound.
    button->SetInteractable(false);
    // Both sources are stopped first, so any sound heard after the refused click could only come
    // from that click. The listener count stays at 2 for the same reason.
    sources[0]->Stop();
    sources[1]->Stop();
    button->Click();
    eng.RunFrames(1);
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_FALSE(sources[0]->IsPlaying() || sources[1]->IsPlaying());
}

TEST_F(SpeakerTest, OnThePhoneEachSoundFileKeepsAPlayerOfItsOwn) {
    // Replaces the desktop profile chosen in SetUp; TearDown resets it.
    engine::Platform::SetProfile(engine::PlatformProfile::Android);
    UIButton* button = MakeButton();
    button->Click();
    auto& cached = AudioSourcePool::Instance()->cachedAudios;
    // The entry has to be confirmed before it is indexed, because operator[] would add an empty
    // one for a missing key.
    ASSERT_EQ(cached.count("Sound/btn_click.mp3"), 1u);
    engine::AudioSource* player = cached["Sound/btn_click.mp3"].get();
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->IsPlaying()) << "no load to wait for";
    button->Click();
    EXPECT_EQ(cached.size(), 1u);
    // The second click must reuse the same player, where the desktop profile would have added a
    // source.
    EXPECT_EQ(cached["Sound/btn_click.mp3"].get(), player);
    EXPECT_TRUE(AudioSourcePool::Instance()->mAudioSourceList.empty());
}
