/*
 * Logs the warning Save gives when a record yields no text.
 */
#include "shell/QZPlayerPrefs.h"

#include "engine/Log.h"

void QZPlayerPrefs::WarnNoText(const std::string& name) {
    engine::LogWarning("Save name: " + name + " , ToJson error!");
}
