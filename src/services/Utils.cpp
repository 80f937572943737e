/*
 * Static helpers around a shared package list and around taking addresses apart. GetAllPackages
 * refills the list and IsPackageInstalled searches it, so before the first fill no name is found.
 * GetUrlParameter works through Split and returns the raw value; a caller that wants it decoded
 * passes it to UrlUnescape.
 */
#include "services/Utils.h"

#include <algorithm>

#include "engine/Platform.h"

std::vector<std::string> Utils::packages_;

const std::vector<std::string>& Utils::GetAllPackages() {
    packages_ = engine::Platform::InstalledPackages();
    // The reference is to the shared list, so the next call replaces what the caller sees.
    return packages_;
}

bool Utils::IsPackageInstalled(std::string_view name) {
    return std::find(packages_.begin(), packages_.end(), name) != packages_.end();
}

std::vector<std::string> Utils::Split(std::string_view text, char sep) {
    std::vector<std::string> out;
    size_t start = 0;
    while (true) {
        size_t at = text.find(sep, start);
        // Without a further separator the rest is the last piece: "" gives one empty piece, "a,"
        // gives "a" and "".
        out.emplace_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) break;
        start = at + 1;
    }
    return out;
}

namespace {
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

std::string Utils::GetUrlParameter(std::string_view url, std::string_view key) {
    size_t q = url.find('?');
    if (q == std::string_view::npos) return {};
    std::string_view query = url.substr(q + 1);
    query = query.substr(0, query.find('#'));
    std::string value;
    for (const std::string& piece : Split(query, '&')) {
        auto parts = Split(piece, '=');
        // "k=" has two parts and gives an empty value; "k=a=b" has three and is passed over.
        if (parts.size() == 2 && parts[0] == key) value = std::string(parts[1]);
    }
    return value;
}

std::string Utils::UrlUnescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            int hi = HexValue(text[i + 1]), lo = HexValue(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += char(hi * 16 + lo);
                // Two digits are skipped here and the percent sign by the loop's own step.
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

void Utils::SentToBack() {
    // Only the phone has a task to move; elsewhere the quit button leaves the game where it is.
    if (engine::Platform::IsAndroid()) engine::Platform::SendToBackground();
}
