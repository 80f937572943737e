/*
 * Passes raw reads and key checks straight to the preference store, and words the warning for a
 * record without text, with any error in parentheses.
 */
#include "shell/GameSaveData.h"

#include "engine/Log.h"
#include "engine/PrefStore.h"

std::string GameSaveData::GetData(const std::string& name) { return engine::PrefStore::Instance().GetString(name); }

bool GameSaveData::Exist(const std::string& name) { return engine::PrefStore::Instance().HasKey(name); }

void GameSaveData::WarnNoText(const std::string& name, const std::string& error) {
    engine::LogWarning("Save name: " + name + " , ToJson error!" + (error.empty() ? "" : " (" + error + ")"));
}
