#pragma once
// A sound as the resource store hands it out: its resource path and the file it comes from. The file's
// bytes are read the first time something needs them (a play on an open audio device), so a run that
// never sounds, headless or with no device, holds none of them. Decoding happens in the audio layer.
#include <memory>
#include <mutex>
#include <string>

namespace engine {

class AudioClip {
public:
    // A clip of a file, read on first use.
    AudioClip(std::string path, std::string file) : path(std::move(path)), file(std::move(file)) {}
    // A clip made in memory (tests, generated sounds): the bytes are given and always held.
    static std::shared_ptr<AudioClip> FromBytes(std::string path, std::string bytes);

    std::string path;  // resource path without extension ("Sound/hit_brick")
    std::string file;  // file it comes from (empty for a clip made in memory)

    // The bytes (WAV, OGG or MP3), read from the file on the first call. Empty, with one log line
    // naming the clip and the file, when the file has gone, cannot be read or is empty; the clip then
    // stays silent and is not read again.
    const std::string& Data() const;
    // Bytes held now (0 before the first read and after Release).
    size_t HeldBytes() const;
    // Drops the bytes of a file clip once they are decoded elsewhere; the next Data() reads the file
    // again. A clip made in memory keeps its bytes.
    void Release() const;
    // From the WAV header or the last Ogg page; 0 when unknown (MP3) or unreadable. Reads the bytes.
    float LengthSeconds() const;

private:
    mutable std::mutex mutex_;
    mutable std::string data_;
    mutable bool read_ = false;  // data_ holds what the file gave (or the failure was logged)
    bool inMemory_ = false;
};
using AudioClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace engine
