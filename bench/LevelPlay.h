#pragma once
// A level of the catalogue played the way a player reaches it: the main scene starts up headless,
// the level's preview opens over the home screen and its play button jumps to the play screen; then
// shots are fired by pointer presses on the board. Shared by the level benchmarks and the test that
// keeps game outcomes fixed; it uses only the game's public pieces so it builds on older trees too.
#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "data/DataLevelManager.h"
#include "engine/DataDir.h"
#include "engine/Engine.h"
#include "engine/EventSystem.h"
#include "engine/Log.h"
#include "engine/PrefStore.h"
#include "engine/Random.h"
#include "engine/Template.h"
#include "play/level/UIGameLevel.h"
#include "play/level/UIShooterLevel.h"
#include "play/level/UITipGameLevel.h"
#include "play/pieces/NewBall.h"
#include "shell/QZFloatDialog.h"
#include "shell/UIFloatDialog.h"
#include "shell/UIControl.h"

namespace levelplay {

inline std::string MakeTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pelloria-levelplay-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return {};
    return pattern;
}

// The data directory comes first: the engine and the stores open files in it.
struct DataDirHolder {
    std::string path;
    explicit DataDirHolder(uint64_t seed) : path(MakeTempDir()) {
        engine::SetLogLevel(engine::LogLevel::Error);
        engine::PrefStore::Reset();
        engine::SetDataDir(path);
        engine::Random::InitState(seed);
    }
    ~DataDirHolder() {
        engine::PrefStore::Reset();
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

class LevelPlay {
public:
    explicit LevelPlay(uint64_t seed = 1) : data_(seed) {}
    ~LevelPlay() {
        eng.UnloadScene();
        eng.FlushDestroys();
    }

    // Starts level `index` (0-based, as the catalogue counts), with `ballsPerShot` balls instead of
    // the level's own count when positive. False with `error` set on failure.
    // With `row`, that catalogue row is played instead of the shipped one.
    bool Start(int index, std::string& error, int ballsPerShot = 0, const DataLevel* row = nullptr) {
        engine::EventSystem::Install(eng);
        engine::Node* root = engine::Instantiate("Scenes/Main", eng.SceneRoot(), &error);
        if (!root) return false;
        ctl = root->GetComponent<UIControl>();
        if (!ctl) return error = "no game controller in the main scene", false;
        for (int i = 0; i < 600 && !ctl->StartUpFinished(); ++i) eng.RunFrames(1);
        if (!ctl->StartUpFinished()) return error = "start-up did not finish", false;
        eng.RunFrames(180);
        ClosePopups();
        auto levels = DataLevelManager::Instance()->GetAllLevelData();
        if (index < 0 || index >= int(levels.size())) return error = "no level " + std::to_string(index), false;
        const DataLevel& level = row ? *row : levels[index];
        ctl->mGameMode = 1;
        ctl->SetCurrentGameLevel(level);
        if (ballsPerShot > 0) ctl->mGameLevelBallCount = ballsPerShot;
        ctl->ShowTipGameLevelManual(level.level_id, 0, level.brick_type, level.level_colorful, level.brick_colorhex);
        eng.RunFrames(60);
        if (!ctl->uiTipGameLevel) return error = "the level preview did not open", false;
        ctl->uiTipGameLevel->NextLevel();
        screen = ctl->uiGameLevel.get();
        if (!screen || !screen->mShooter) return error = "no play screen", false;
        shooter = screen->mShooter.get();
        for (int i = 0; i < 300 && !screen->node()->ActiveInHierarchy(); ++i) eng.RunFrames(1);
        if (!screen->node()->ActiveInHierarchy()) return error = "the play screen did not open", false;
        // Guides and tips that open at a level start are dismissed as a player would.
        for (int i = 0; i < 600; ++i) {
            eng.RunFrames(1);
            bool open = ClosePopups();
            if (i > 60 && !open && !screen->GetBoardMoving() && screen->node()->ActiveInHierarchy()) break;
        }
        if (!screen->node()->ActiveInHierarchy() || screen->GetBoardMoving())
            return error = "the play screen did not settle", false;
        return true;
    }

    // A press, a drag and the release towards `degrees` from the gun: one shot.
    void Shoot(float degrees) {
        engine::Vec2 g = shooter->mGun->WorldPosition();
        float r = degrees * engine::kDeg2Rad;
        engine::Vec2 p{g.x + std::cos(r) * 400, g.y + std::sin(r) * 400};
        eng.GetInput().InjectMouseButton(0, true, p);
        eng.RunFrames(1);
        eng.GetInput().InjectMouseMove(p);
        eng.RunFrames(1);
        eng.GetInput().InjectMouseButton(0, false, p);
    }

    int Flying() const { return int(shooter->mShootedBalls.size()); }
    bool TurnOver() const {
        return shooter->BallsOut() == 0 && shooter->mRecycleBalls.empty() && !screen->GetBoardMoving();
    }

    // Closes every pop-up on the canvas; true if there was one.
    bool ClosePopups() {
        if (!ctl || !ctl->canvas) return false;
        auto popups = ctl->canvas->GetComponentsInChildren<UIFloatDialog>();
        for (UIFloatDialog* v : popups) v->Close(false);
        auto service = eng.SceneRoot()->GetComponentsInChildren<QZFloatDialog>();
        for (QZFloatDialog* v : service) v->Close(false);
        return !popups.empty() || !service.empty();
    }

private:
    DataDirHolder data_;

public:
    engine::Engine eng;
    UIControl* ctl = nullptr;
    UIGameLevel* screen = nullptr;
    UIShooterLevel* shooter = nullptr;
};

// What a fixed run shows: per shot, the play screen's state answer once the turn is over (score,
// floor, ball count, the board's types and values) and where the balls in flight are one second
// after the release. Two builds that play the same must write the same text.
inline bool RecordOutcome(int index, uint64_t seed, const std::vector<float>& angles, std::string& out,
                          std::string& error, const DataLevel* row = nullptr) {
    LevelPlay play(seed);
    if (!play.Start(index, error, 0, row)) return false;
    char buf[64];
    for (size_t k = 0; k < angles.size(); ++k) {
        play.Shoot(angles[k]);
        play.eng.RunFrames(60);
        out += "shot " + std::to_string(k + 1) + " balls:";
        for (auto& ball : play.shooter->mShootedBalls) {
            if (!ball) continue;
            engine::Vec2 p = ball->node()->WorldPosition();
            std::snprintf(buf, sizeof buf, " %.3f,%.3f", p.x, p.y);
            out += buf;
        }
        out += "\n";
        bool launched = true;
        for (int i = 0; i < 60 * 120 && !(launched && play.TurnOver()); ++i) play.eng.RunFrames(1);
        if (!play.TurnOver()) return error = "shot " + std::to_string(k + 1) + " did not end", false;
        play.eng.RunFrames(30);
        out += "shot " + std::to_string(k + 1) + " state: " + play.screen->StateAnswer().dump() + "\n";
        if (play.screen->mGameOver || play.screen->mFinishedGame) break;
    }
    return true;
}

// FNV-1a, to keep a long record in a test as one number.
inline uint64_t Fingerprint(const std::string& text) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    return h;
}

}  // namespace levelplay
