#pragma once
// An engine with the shipped resources, a fresh data directory and the service layer's class-wide
// settings back at their defaults; helpers to run game time and to bring the configuration up from a
// table served on loopback.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "../common/LoopbackHttpServer.h"
#include "../shell/TempDataDir.h"
#include "engine/Engine.h"
#include "engine/EventSystem.h"
#include "engine/Platform.h"
#include "engine/Resources.h"
#include "services/AdLogicManager.h"
#include "services/QZLog.h"
#include "services/ads/AdConfig.h"
#include "services/ads/AdSdk.h"
#include "services/ads/TestAdNetwork.h"

class ServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Platform::Reset();
        ASSERT_TRUE(engine::Res().SetRoot(PELLORIA_SOURCE_RESOURCES));
        engine::EventSystem::Install(eng);
        ResetStatics();
    }
    void TearDown() override { ResetStatics(); }
    static void ResetStatics() {
        AdSdk::FORCE_LOCALCONFIG = false;
        AdSdk::BANNER_POSITION = AdBannerPosition::Bottom;
        AdConfig::remoteConfigUrl.clear();
        AdLogicManager::networks = AdNetworks::Test;
        AdLogicManager::configUrlOverride.clear();
        TestAdNetwork::settings = TestAdSettings{};
        QZLog::SetLogType(QZLog::Enable_ALL);
    }

    void Frames(int n) { eng.RunFrames(n); }
    void Seconds(double s) { eng.RunFrames(int(s * 60 + 0.5)); }

    // Serves `table` (entry -> option string) and runs until the configuration is ready from it.
    AdConfig* ConfigFrom(const std::map<std::string, std::string>& table) {
        nlohmann::json j = nlohmann::json::object();
        for (auto& [k, v] : table) j[k] = v;
        return ConfigServing({.body = j.dump(), .contentType = "application/json"});
    }
    // Serves `reply` as the table and runs until the configuration is ready from it.
    AdConfig* ConfigServing(const testing_support::LoopbackHttpServer::Reply& reply) {
        server.Route("/table", reply);
        AdConfig::remoteConfigUrl = server.Url("/table");
        AdConfig* cfg = AdConfig::Instance();
        cfg->Init();
        // Wall-clock pauses only let the loopback answer arrive; the wait itself is in game time.
        for (int i = 0; i < 3000 && !cfg->ready; ++i) {
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_TRUE(cfg->ready);
        return cfg;
    }

    TempDataDir data;
    engine::Engine eng;
    testing_support::LoopbackHttpServer server;
};
