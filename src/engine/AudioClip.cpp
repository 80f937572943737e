/*
 * Loads a clip's bytes on demand and works out its length from the container's headers without
 * decoding. Data, Release and HeldBytes share one buffer under a mutex, with a flag that says
 * whether reading has been tried. Release clears that flag only when it drops bytes the file can
 * supply again. LengthSeconds goes through Data, so it may read the file.
 */
#include "engine/AudioClip.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>

#include "engine/Log.h"

namespace engine {
namespace {

uint32_t Le32(const std::string& d, size_t at) {
    // Each byte passes through uint8_t first, since a plain char of 0x80 or more could be negative
    // and spoil the higher bits.
    return uint32_t(uint8_t(d[at])) | uint32_t(uint8_t(d[at + 1])) << 8 | uint32_t(uint8_t(d[at + 2])) << 16 |
           uint32_t(uint8_t(d[at + 3])) << 24;
}
uint16_t Le16(const std::string& d, size_t at) { return uint16_t(uint8_t(d[at]) | uint8_t(d[at + 1]) << 8); }

float WavLength(const std::string& d) {
    if (d.size() < 12 || d.compare(0, 4, "RIFF") != 0 || d.compare(8, 4, "WAVE") != 0) return 0;
    uint32_t byteRate = 0;
    size_t at = 12;
    while (at + 8 <= d.size()) {
        uint32_t size = Le32(d, at + 4);
        // The byte rate must be known before the data chunk is met, or the length is 0.
        if (d.compare(at, 4, "fmt ") == 0 && at + 8 + 12 <= d.size()) byteRate = Le32(d, at + 8 + 8);
        if (d.compare(at, 4, "data") == 0) {
            uint64_t avail = d.size() - (at + 8);
            // A declared size larger than the file counts only what is there: 88200 bytes at
            // 176400 per second give 0.5.
            uint64_t bytes = std::min<uint64_t>(size, avail);
            return byteRate ? float(double(bytes) / byteRate) : 0;
        }
        // Chunks are padded to an even size, so one of 5 bytes advances by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    return 0;
}

float OggLength(const std::string& d) {
    if (d.size() < 28 || d.compare(0, 4, "OggS") != 0) return 0;
    double rate = 0;
    uint64_t preSkip = 0;
    if (size_t v = d.find("\x01vorbis"); v != std::string::npos && v + 16 <= d.size()) {
        rate = Le32(d, v + 12);
    } else if (size_t o = d.find("OpusHead"); o != std::string::npos && o + 12 <= d.size()) {
        rate = 48000;
        // Opus positions count at 48000 per second and include the pre-skip: (480312 - 312) /
        // 48000 is 10 seconds.
        preSkip = Le16(d, o + 10);
    }
    size_t last = d.rfind("OggS");
    if (rate <= 0 || last == std::string::npos || last + 14 > d.size()) return 0;
    uint64_t granule = 0;
    for (int i = 7; i >= 0; --i) granule = granule << 8 | uint8_t(d[last + 6 + size_t(i)]);
    // All bits set means that no packet ends on this page, so it carries no position.
    if (granule == ~uint64_t(0) || granule < preSkip) return 0;
    return float(double(granule - preSkip) / rate);
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::FromBytes(std::string path, std::string bytes) {
    auto clip = std::make_shared<AudioClip>(std::move(path), std::string());
    clip->data_ = std::move(bytes);
    clip->read_ = true;
    clip->inMemory_ = true;
    return clip;
}

const std::string& AudioClip::Data() const {
    std::lock_guard lock(mutex_);
    if (read_) return data_;
    read_ = true;
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    if (in) bytes << in.rdbuf();
    if (!in || in.bad()) {
        LogWarning("audio: cannot read the clip '" + path + "' from " + file + "; it stays silent");
        return data_;
    }
    data_ = std::move(bytes).str();
    if (data_.empty()) LogWarning("audio: the clip '" + path + "' (" + file + ") is empty; it stays silent");
    return data_;
}

size_t AudioClip::HeldBytes() const {
    std::lock_guard lock(mutex_);
    return data_.size();
}

void AudioClip::Release() const {
    std::lock_guard lock(mutex_);
    if (inMemory_ || data_.empty()) return;  // a failed read stays failed: one log line
    // Swapping with an empty string gives the memory back, where clear() could keep the capacity.
    std::string().swap(data_);
    read_ = false;
}

float AudioClip::LengthSeconds() const {
    const std::string& d = Data();
    return d.compare(0, 4, "RIFF") == 0 ? WavLength(d) : OggLength(d);
}

}  // namespace engine
