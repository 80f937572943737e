#pragma once
// The game's record store: whole records as compact JSON texts in the preference store, each save
// committed before it returns.
#include <optional>
#include <string>
#include <type_traits>

#include "shell/SaveRecords.h"
#include "shell/Singleton.h"

class GameSaveData : public Singleton<GameSaveData> {
public:
    // What Load gives: the record, or none; a bare int gives 0 when nothing is saved.
    template <class T>
    using Loaded = std::conditional_t<std::is_same_v<T, int>, int, std::optional<T>>;

    // Writes the text of `data` under `name`. False (and a warning) when no text can be made or the store
    // refuses it; the old text is then kept.
    template <class T>
    bool Save(const std::string& name, const T& data) {
        std::string error;
        std::optional<std::string> text = RecordToText(data, &error);
        if (!text || text->empty()) {
            WarnNoText(name, error);
            return false;
        }
        return save_records::WriteText(name, *text);
    }

    // The record under `name`; none (0 for int) when the key is absent or empty. A damaged text is kept
    // under name + ".corrupt", logged, and read as none, so the owning store starts from its defaults.
    template <class T>
    Loaded<T> Load(const std::string& name) {
        std::optional<T> value = save_records::Load<T>(name);
        if constexpr (std::is_same_v<T, int>)
            return value.value_or(0);
        else
            return value;
    }

    // Raw text under `name` (empty if absent), and whether the key exists.
    std::string GetData(const std::string& name);
    bool Exist(const std::string& name);

private:
    static void WarnNoText(const std::string& name, const std::string& error);
};
