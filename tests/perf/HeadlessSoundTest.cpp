// A headless run starts up, shows home and plays a shot with every sound bound and none of them read;
// a clip's file is read on its first play once a device is open.
#include <gtest/gtest.h>

#include <cstdlib>

#include "../../bench/LevelPlay.h"
#include "engine/Audio.h"
#include "engine/Resources.h"
#include "play/pieces/Speaker.h"

TEST(HeadlessSound, StartUpAndAShotReadNoSoundUntilADeviceOpens) {
    levelplay::LevelPlay play(3);
    std::string error;
    ASSERT_TRUE(play.Start(0, error)) << error;
    Speaker* speaker = Speaker::Instance();
    ASSERT_NE(speaker, nullptr);
    ASSERT_TRUE(speaker->mSoundIsOn);
    for (const engine::AudioClipPtr& clip :
         {speaker->mAudioShoot, speaker->mAudioHitBrick, speaker->mAudioGameWin}) {
        ASSERT_TRUE(clip);
        EXPECT_FALSE(clip->file.empty()) << clip->path;
    }
    play.Shoot(80);
    play.eng.RunFrames(120);
    ASSERT_GT(play.Flying(), 0);
    EXPECT_EQ(engine::Res().HeldAudioBytes(), 0u) << "sounds played with no device read their files";

    // With a device, the first play reads and decodes the clip, then lets the file's bytes go.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_TRUE(engine::Audio::Instance().Open());
    EXPECT_EQ(engine::Audio::Instance().PlayingCount(), 0);
    speaker->PlayShoot();
    EXPECT_NE(engine::Audio::Instance().Chunk(speaker->mAudioShoot), nullptr);
    EXPECT_EQ(engine::Audio::Instance().PlayingCount(), 1);
    EXPECT_EQ(engine::Res().HeldAudioBytes(), 0u);
    engine::Audio::Instance().Close();
}
