/*
 * Keeps three on/off switches together as one saved record, which Awake fills before the getters
 * are of use. Reading goes straight to the copy in memory, and changes go through the setters,
 * which also save.
 */
#pragma once
// Sound, music and the endless shooter's input mode.
#include "shell/SaveRecords.h"
#include "shell/Singleton.h"

// The initial values double as the first-run settings: everything is on until a record is loaded.
struct DataSettingSave {
    bool sound = true;
    bool music = true;
    bool dragForward = true;  // endless shooter: true drag input, false point input
    static void DescribeRecord(RecordFields<DataSettingSave>& r) {
        r.Field("sound", &DataSettingSave::sound);
        r.Field("music", &DataSettingSave::music);
        r.Field("dragForward", &DataSettingSave::dragForward);
    }
};

class DataSetting : public Singleton<DataSetting> {
public:
    static constexpr const char* SaveName = "DataSettingSave";

    void Awake() override;

    bool GetGameSound() const { return mData.sound; }
    bool GetGameMusic() const { return mData.music; }
    bool GetGameDragMode() const { return mData.dragForward; }
    void SetGameSound(bool on);
    void SetGameMusic(bool on);
    void SetGameDragMode(bool on);

private:
    void Save();
    DataSettingSave mData;
};
