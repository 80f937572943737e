#pragma once
// The fuzz harnesses: each takes any bytes and must neither crash nor trip a sanitizer. libFuzzer drives
// them through the small entry files beside this one (clang only, fuzz/run.sh); the test suite replays
// the committed corpus through the same functions under any compiler.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/DataCsvReader.h"
#include "data/DataLevel.h"
#include "data/DataProgress.h"
#include "data/DataTheme.h"
#include "data/DataUser.h"
#include "data/LevelValidation.h"
#include "engine/Automation.h"
#include "engine/Engine.h"
#include "services/ads/AdConfig.h"
#include "shell/SaveRecords.h"

namespace fuzz {

inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// A grid text as a type, value and colour grid of one level, and the row check on it.
inline void GridText(const std::uint8_t* data, std::size_t size) {
    const std::string text(AsText(data, size));
    std::string error;
    if (auto grid = DataCsvReader::SplitStrAndChangeToListInt(text, &error)) {
        for (const auto& row : *grid) (void)row.size();
    }
    (void)DataCsvReader::SplitStrAndChangeToListString(text);
    for (int colorful : {0, 1}) {
        const DataLevel level(0, colorful, 5, 3, 100, text, text, text);
        (void)LevelRowProblems(level);
    }
}

// A saved-record text read as each kind of record, then mended as the stores mend it.
inline void SavedRecord(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = AsText(data, size);
    std::string error;
    RecordRepairs repairs;
    if (auto modes = RecordFromText<std::vector<DataGameMode>>(text, &error, &repairs)) {
        DataProgress::Normalise(*modes);
        (void)RecordToText(*modes);
    }
    if (auto themes = RecordFromText<std::vector<int>>(text, &error, &repairs)) DataTheme::Normalise(*themes);
    if (auto endless = RecordFromText<EndlessModeData>(text, &error, &repairs))
        DataUser::NormaliseEndlessModeData(*endless);
    if (auto user = RecordFromText<UserData>(text, &error, &repairs)) (void)RecordToText(*user);
    (void)RecordFromText<int>(text, &error, &repairs);
    (void)RecordFromText<std::vector<std::string>>(text, &error, &repairs);
    (void)repairs.Joined();
}

// An ad configuration entry: the option string parsed and checked as any table key would be.
inline void OptionString(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = AsText(data, size);
    const auto options = AdConfig::ParserParams2Dict(text);
    for (const auto& [name, value] : options) {
        (void)AdConfig::GetOptAsInt(options, name, 0);
        (void)AdConfig::GetOptAsString(options, name, "");
    }
    for (const char* key : {"ad_provider", "app_opts", "banner", "interstitial"}) (void)AdConfig::CheckEntry(key, text);
    int out = 0;
    (void)AdConfig::ParseInt(text, out);
}

// Protocol lines handed to a bare engine's automation (no scene, no screenshot handler): each answers.
inline void ProtocolLines(engine::Engine& eng, const std::uint8_t* data, std::size_t size) {
    engine::Automation automation(eng);
    std::string_view text = AsText(data, size);
    int lines = 0;
    while (!text.empty() && lines++ < 16) {
        const std::size_t end = text.find('\n');
        const std::string line(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        (void)automation.Handle(line).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
}

}  // namespace fuzz
