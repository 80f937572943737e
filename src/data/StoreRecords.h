#pragma once
// How the data stores reach the game's record store. At shutdown the record store may already be gone;
// a store then keeps its record in memory (it was saved with the change that made it).
#include <optional>
#include <string>

#include "shell/GameSaveData.h"

template <class T>
std::optional<T> LoadStoreRecord(const std::string& key) {
    GameSaveData* save = GameSaveData::Instance();
    if (!save) return std::nullopt;
    return save->Load<T>(key);
}

template <class T>
bool SaveStoreRecord(const std::string& key, const T& record) {
    GameSaveData* save = GameSaveData::Instance();
    return save && save->Save(key, record);
}
