#pragma once
// The service library's record store (flat records). Same text form as GameSaveData, so a record one
// writes the other reads.
#include <optional>
#include <string>

#include "shell/SaveRecords.h"

class QZPlayerPrefs {
public:
    QZPlayerPrefs() = delete;

    // Writes the text of `data` under `name`; with no text, warns "Save name: <name> , ToJson error!" and
    // keeps the old text.
    template <class T>
    static bool Save(const std::string& name, const T& data) {
        std::optional<std::string> text = RecordToText(data);
        if (!text || text->empty()) {
            WarnNoText(name);
            return false;
        }
        return save_records::WriteText(name, *text);
    }

    // The record under `name`, or none when absent or empty (or damaged: the text is then kept under
    // name + ".corrupt" and logged).
    template <class T>
    static std::optional<T> Load(const std::string& name) {
        return save_records::Load<T>(name);
    }

private:
    static void WarnNoText(const std::string& name);
};
