/*
 * Finds, reads and caches text, sprite, template and audio files under one root folder. A load of
 * a single resource takes the mutex, normalizes the path, looks in the cache of that kind,
 * resolves the path through LocateLocked, checks or parses the file, then stores the result as a
 * shared pointer. A failed load is returned as an error text through Fail and leaves no cache
 * entry, so a later call tries the disk again. LoadAllSprites goes through LoadSpriteLocked and so
 * shares the sprite cache. The two Bind functions at the end let template fields load through the
 * same store.
 */
#include "engine/Resources.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "engine/Log.h"

namespace fs = std::filesystem;

namespace engine {
namespace {

const char* KindName(ResourceKind k) {
    switch (k) {
        case ResourceKind::Text: return "text";
        case ResourceKind::Sprite: return "sprite";
        case ResourceKind::Template: return "template";
        case ResourceKind::Audio: return "audio clip";
    }
    return "resource";
}

// List order is search order in LocateLocked: with both "a.svg" and "a.png" on disk, the sprite
// path "a" gives the SVG. The lists are statics, so the returned reference stays valid after the
// call.
const std::vector<std::string>& Extensions(ResourceKind k) {
    static const std::vector<std::string> text{".txt", ".json", ".csv", ".conf", ""};
    static const std::vector<std::string> sprite{".svg", ".png"};
    static const std::vector<std::string> tmpl{".json"};
    static const std::vector<std::string> audio{".wav", ".ogg", ".mp3"};
    switch (k) {
        case ResourceKind::Text: return text;
        case ResourceKind::Sprite: return sprite;
        case ResourceKind::Template: return tmpl;
        case ResourceKind::Audio: return audio;
    }
    return text;
}

std::string Lower(std::string s) {
    // The cast matters: std::tolower is undefined for negative values, which a plain char can hold
    // for non-ASCII bytes.
    for (auto& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Extension of the last path part ("" when none; a leading dot is a name, not an extension).
std::string ExtensionOf(std::string_view normalized) {
    // The dot is looked for after the last slash only, so "v1.2/click" has no extension, while
    // "v1/click.old.png" gives ".png".
    auto slash = normalized.rfind('/');
    std::string_view last = slash == std::string_view::npos ? normalized : normalized.substr(slash + 1);
    auto dot = last.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return "";
    return std::string(last.substr(dot));
}

// Checks that a resource path stays inside the root and returns it with "." and empty parts removed.
bool NormalizePath(std::string_view path, std::string& out, std::string& why) {
    out.clear();
    // Each rejection uses the comma operator: the reason is stored in why first, then false is
    // returned.
    if (path.find('\\') != std::string_view::npos) return why = "backslashes are not allowed", false;
    // File calls that take C strings would end the name at the NUL and could open a different file
    // than the one checked here.
    if (path.find('\0') != std::string_view::npos) return why = "NUL in path", false;
    if (!path.empty() && path[0] == '/') return why = "absolute paths are not allowed", false;
    // Catches drive prefixes such as "C:", which would replace the root when joined to it on
    // Windows.
    if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0])))
        return why = "absolute paths are not allowed", false;
    size_t i = 0;
    // Walks the path one slash-separated part at a time. At the last part j is the path's size, so
    // i becomes size + 1 and the loop ends. "Text//./default/" comes out as "Text/default", which
    // lets different spellings share one cache entry.
    while (i <= path.size()) {
        size_t j = path.find('/', i);
        if (j == std::string_view::npos) j = path.size();
        std::string_view part = path.substr(i, j - i);
        // Compares the whole part, so a name that merely contains two dots, like "a..b", is
        // accepted.
        if (part == "..") return why = "'..' is not allowed", false;
        if (!part.empty() && part != ".") {
            if (!out.empty()) out += '/';
            out += part;
        }
        i = j + 1;
    }
    // An empty path, "." and "./" all end up here, because none of them leaves a named part.
    if (out.empty()) return why = "empty path", false;
    return true;
}

// Builds the message callers see, for example: sprite 'Skin/a': not found (tried .svg, .png).
std::string Describe(ResourceKind kind, std::string_view path, const std::string& why) {
    return std::string(KindName(kind)) + " '" + std::string(path) + "': " + why;
}

template <class T>
Result<T> Fail(ResourceKind kind, std::string_view path, const std::string& why, LogErrors log) {
    // The value stays null, which is what Result::ok tests. Callers pass the path as they received
    // it, not the normalized form, so the message shows what was asked for.
    Result<T> r;
    r.error = Describe(kind, path, why);
    if (log == LogErrors::Yes) LogError("Resources: " + r.error);
    return r;
}

bool ReadFile(const fs::path& file, std::string& out) {
    // Binary mode keeps the bytes as they are on disk; text mode would translate line ends on
    // Windows and damage PNG data.
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    // Only a real read error counts as failure. An empty file sets a fail flag on ss, not on in,
    // so it gives an empty string and true.
    if (in.bad()) return false;
    out = std::move(ss).str();
    return true;
}

void StripBom(std::string& s) {
    // Removes a UTF-8 byte order mark, which would otherwise remain as three extra bytes in front
    // of the text.
    if (s.size() >= 3 && s.compare(0, 3, "\xEF\xBB\xBF") == 0) s.erase(0, 3);
}

// Reads four bytes, most significant first, as PNG stores its integers. The uint8_t casts stop
// bytes of 0x80 and above from being sign-extended over the others. The caller must make sure that
// at + 3 is inside the data.
uint32_t Be32(const std::string& d, size_t at) {
    return uint32_t(uint8_t(d[at])) << 24 | uint32_t(uint8_t(d[at + 1])) << 16 | uint32_t(uint8_t(d[at + 2])) << 8 |
           uint32_t(uint8_t(d[at + 3]));
}
bool IsPng(const std::string& d) { return d.size() >= 8 && d.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0; }

// Attributes of the SVG root element; false when there is none.
bool SvgRootAttributes(const std::string& d, std::map<std::string, std::string>& attrs) {
    size_t pos = 0;
    while (true) {
        pos = d.find("<svg", pos);
        if (pos == std::string::npos) return false;
        // The character after "<svg" must end the name, so an element such as "<svgfoo>" is
        // skipped and the search goes on behind it.
        char after = pos + 4 < d.size() ? d[pos + 4] : '\0';
        if (std::isspace(static_cast<unsigned char>(after)) || after == '>' || after == '/') break;
        pos += 4;
    }
    size_t i = pos + 4;
    while (i < d.size()) {
        while (i < d.size() && std::isspace(static_cast<unsigned char>(d[i]))) ++i;
        // The start of an attribute name is the only place where '>' or '/' ends the tag; inside a
        // quoted value both are plain text.
        if (i >= d.size() || d[i] == '>' || d[i] == '/') return true;
        size_t nameStart = i;
        while (i < d.size() && d[i] != '=' && d[i] != '>' && !std::isspace(static_cast<unsigned char>(d[i]))) ++i;
        std::string name = d.substr(nameStart, i - nameStart);
        while (i < d.size() && std::isspace(static_cast<unsigned char>(d[i]))) ++i;
        // An attribute without '=' is kept with an empty value. The character found here is looked
        // at again by the next round, so i must not advance.
        if (i >= d.size() || d[i] != '=') {
            attrs[name] = "";
            continue;
        }
        ++i;
        while (i < d.size() && std::isspace(static_cast<unsigned char>(d[i]))) ++i;
        // Values have to be quoted. An unquoted or unterminated value gives false, and ParseSvg
        // then rejects the file.
        if (i >= d.size() || (d[i] != '"' && d[i] != '\'')) return false;
        char quote = d[i++];
        size_t end = d.find(quote, i);
        if (end == std::string::npos) return false;
        attrs[name] = d.substr(i, end - i);
        i = end + 1;
    }
    // Reached when the data ends right after an attribute, before the tag is closed.
    return false;
}

// SVG length in pixels at 96 dpi; false for relative units (%, em) and junk.
bool SvgLength(const std::string& s, float& px) {
    const char* begin = s.c_str();
    char* end = nullptr;
    // strtof stops at the first character that is not part of the number, so "12.5 mm" gives 12.5
    // and leaves " mm" as the unit. If end has not moved there was no number at all.
    float v = std::strtof(begin, &end);
    if (end == begin) return false;
    std::string unit(end);
    unit.erase(std::remove_if(unit.begin(), unit.end(), [](char c) { return std::isspace((unsigned char)c); }),
               unit.end());
    // Factors to pixels: 72pt * 96/72 = 96 px and 25.4mm * 96/25.4 = 96 px. A unit not in this
    // table, such as "%", makes the length unusable.
    static const std::map<std::string, float> units{{"", 1.f},         {"px", 1.f},         {"pt", 96.f / 72.f},
                                                    {"pc", 16.f},      {"mm", 96.f / 25.4f}, {"cm", 96.f / 2.54f},
                                                    {"in", 96.f}};
    auto it = units.find(Lower(unit));
    if (it == units.end()) return false;
    px = v * it->second;
    // Zero, negative and NaN lengths are refused, so an accepted size can be divided by or scaled
    // safely in ParseSvg.
    return px > 0;
}

// Splits on blanks and commas: "0 0 64,32" gives four numbers. One bad token empties the whole
// list, so "4px" gives no numbers, and callers notice by checking the count.
std::vector<float> NumberList(const std::string& s) {
    std::vector<float> out;
    const char* p = s.c_str();
    while (*p) {
        while (*p && (std::isspace(static_cast<unsigned char>(*p)) || *p == ',')) ++p;
        if (!*p) break;
        char* end = nullptr;
        float v = std::strtof(p, &end);
        if (end == p) return {};
        out.push_back(v);
        p = end;
    }
    return out;
}

// One number sets all four sides; four are taken as left, bottom, right, top. Other counts fail,
// including the empty list that stands for unreadable input.
bool SetBorder(Sprite& s, const std::vector<float>& b) {
    if (b.size() == 1) {
        s.borderLeft = s.borderBottom = s.borderRight = s.borderTop = b[0];
    } else if (b.size() == 4) {
        s.borderLeft = b[0];
        s.borderBottom = b[1];
        s.borderRight = b[2];
        s.borderTop = b[3];
    } else {
        return false;
    }
    // Written as !(v >= 0) so that NaN fails along with negative numbers. The sprite has already
    // been changed by now, so callers must drop it when this returns false.
    for (float v : b)
        if (!(v >= 0)) return false;
    return true;
}

bool ParseSvg(Sprite& s, std::string& why) {
    std::map<std::string, std::string> a;
    if (!SvgRootAttributes(s.data, a)) return why = "no <svg> root element", false;
    float w = 0, h = 0;
    // A width that SvgLength refuses, such as "100%", counts as absent, and the viewBox can then
    // supply the size.
    bool hasW = a.count("width") && SvgLength(a["width"], w);
    bool hasH = a.count("height") && SvgLength(a["height"], h);
    std::vector<float> vb = a.count("viewBox") ? NumberList(a["viewBox"]) : std::vector<float>{};
    // A viewBox is usable only with four numbers and a positive width and height, since both may
    // become divisors below.
    bool hasVb = vb.size() == 4 && vb[2] > 0 && vb[3] > 0;
    if (!hasW && !hasH && !hasVb) return why = "SVG without width/height or viewBox", false;
    if (!hasW || !hasH) {
        if (!hasVb) return why = "SVG needs both width and height, or a viewBox", false;
        // A single given side is completed from the viewBox proportions: width 100 with viewBox "0
        // 0 50 20" gives height 100 * 20 / 50 = 40. With neither side given, the viewBox size
        // itself is used.
        if (hasW) h = w * vb[3] / vb[2];
        else if (hasH) w = h * vb[2] / vb[3];
        else w = vb[2], h = vb[3];
    }
    s.size = {w, h};
    if (a.count("data-border") && !SetBorder(s, NumberList(a["data-border"])))
        return why = "bad data-border '" + a["data-border"] + "' (expected \"l b r t\")", false;
    return true;
}

bool ParsePng(Sprite& s, std::string& why) {
    // 24 bytes cover the 8-byte signature, the chunk length, the name "IHDR" at 12, the width at
    // 16 and the height at 20. The size check must come first, because the reads below do not
    // check bounds.
    if (s.data.size() < 24 || s.data.compare(12, 4, "IHDR") != 0) return why = "damaged PNG header", false;
    uint32_t w = Be32(s.data, 16), h = Be32(s.data, 20);
    if (w == 0 || h == 0) return why = "PNG of zero size", false;
    s.size = {float(w), float(h)};
    return true;
}

}  // namespace

// Walks both strings together, comparing a run of digits as one number and other characters as
// unsigned bytes. The result must be a strict order, because std::sort relies on it in
// LoadAllSprites.
bool NaturalLess(std::string_view a, std::string_view b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        unsigned char ca = a[i], cb = b[j];
        if (std::isdigit(ca) && std::isdigit(cb)) {
            size_t ei = i, ej = j;
            while (ei < a.size() && std::isdigit(static_cast<unsigned char>(a[ei]))) ++ei;
            while (ej < b.size() && std::isdigit(static_cast<unsigned char>(b[ej]))) ++ej;
            // Zeros are skipped only while another digit follows, so "000" is reduced to "0" and
            // not to nothing.
            size_t zi = i, zj = j;  // skip leading zeros
            while (zi + 1 < ei && a[zi] == '0') ++zi;
            while (zj + 1 < ej && b[zj] == '0') ++zj;
            std::string_view da = a.substr(zi, ei - zi), db = b.substr(zj, ej - zj);
            // Without leading zeros the longer run is the larger number, and runs of equal length
            // compare digit by digit. "9" against "10" is decided by 1 < 2 digits. Nothing is
            // converted to an integer, so long runs cannot overflow.
            if (da.size() != db.size()) return da.size() < db.size();
            if (int c = da.compare(db); c != 0) return c < 0;
            i = ei;
            j = ej;
            continue;
        }
        if (ca != cb) return ca < cb;
        ++i;
        ++j;
    }
    // At least one string is used up here; the one with nothing left sorts first, so "skin" comes
    // before "skin_1".
    if ((a.size() - i) != (b.size() - j)) return (a.size() - i) < (b.size() - j);
    return a < b;  // equal by value ("a01" vs "a1"): keep a strict order
}

Resources& Resources::Instance() {
    // Created on the first call, and C++ guarantees that this happens once even when several
    // threads arrive together.
    static Resources instance;
    return instance;
}

Resources::Resources() : root_(DefaultRoot()) {}

// Picks the first existing folder near the executable and otherwise returns a fallback. The
// fallback is not tested for existence; CheckInstalled reports a root that is missing.
fs::path Resources::DefaultRoot() {
    fs::path exeDir;
    if (char* base = SDL_GetBasePath()) {
        exeDir = base;
        // SDL hands over ownership of the string, so it is freed once it has been copied into
        // exeDir.
        SDL_free(base);
    } else {
        std::error_code ec;
        // Without a base path from SDL, Linux still gives the executable through this link. If
        // that fails too, exeDir stays empty and the candidates are skipped.
        fs::path exe = fs::read_symlink("/proc/self/exe", ec);
        if (!ec) exeDir = exe.parent_path();
    }
    std::error_code ec;
    if (!exeDir.empty()) {
        std::vector<fs::path> candidates = {exeDir / "resources", exeDir / ".." / "resources"};
#ifdef PELLORIA_INSTALLED_DATA
        candidates.push_back(exeDir / ".." / PELLORIA_INSTALLED_DATA);  // bin/../share/pelloria
#endif
        for (const fs::path& candidate : candidates)
            if (fs::is_directory(candidate, ec)) return fs::weakly_canonical(candidate, ec);
    }
#ifdef PELLORIA_SOURCE_RESOURCES
    return fs::path(PELLORIA_SOURCE_RESOURCES);
#else
    return exeDir / "resources";
#endif
}

// The folder is tested before anything changes, so a failure leaves root and caches as they were.
// On success the caches must go together with the old root, because their keys are relative paths
// that may now mean other files.
bool Resources::SetRoot(const fs::path& dir) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        LogError("Resources: no resource folder at '" + dir.string() + "'");
        return false;
    }
    std::lock_guard lock(mutex_);
    root_ = dir;
    texts_.clear();
    sprites_.clear();
    folders_.clear();
    templates_.clear();
    clips_.clear();
    return true;
}

fs::path Resources::Root() const {
    std::lock_guard lock(mutex_);
    return root_;
}

// Drops only the store's own references. Results already handed out are shared pointers and stay
// valid, but the next load of the same path reads the file again and gives a different object.
void Resources::ClearCache() {
    std::lock_guard lock(mutex_);
    texts_.clear();
    sprites_.clear();
    folders_.clear();
    templates_.clear();
    clips_.clear();
}

fs::path Resources::Locate(std::string_view path, ResourceKind kind, std::string* error) const {
    std::lock_guard lock(mutex_);
    return LocateLocked(path, kind, error);
}

// Builds the list of candidate names first, then returns the first that is a regular file under
// root_. The caller must hold mutex_, since root_ can be changed by SetRoot. An empty path means
// nothing was found.
fs::path Resources::LocateLocked(std::string_view path, ResourceKind kind, std::string* error) const {
    std::string n, why;
    if (!NormalizePath(path, n, why)) {
        if (error) *error = why;
        return {};
    }
    const auto& exts = Extensions(kind);
    std::vector<std::string> tries;
    std::string ext = Lower(ExtensionOf(n));
    if (!ext.empty()) {
        tries.push_back(n);
        // For "Sound/click.mp3" the order is click.mp3, click.wav, click.ogg, click.mp3 again, and
        // then names with an extension appended, such as click.mp3.wav. The repeated name costs
        // one more file test and cannot change the result.
        if (kind == ResourceKind::Audio && std::find(exts.begin(), exts.end(), ext) != exts.end()) {
            std::string stem = n.substr(0, n.size() - ext.size());
            for (auto& e : exts) tries.push_back(stem + e);
        }
    }
    // Appending also applies to names that contain a dot: the sprite "skin.v2" has the extension
    // ".v2", so it is tried as it is and then as "skin.v2.svg".
    for (auto& e : exts) tries.push_back(n + e);
    std::error_code ec;
    for (auto& t : tries) {
        fs::path p = root_ / t;
        // The error_code overload reports failures as false instead of throwing, so an
        // inaccessible candidate just moves the search on.
        if (fs::is_regular_file(p, ec)) return p;
    }
    if (error) {
        std::string list;
        for (auto& e : exts) list += (list.empty() ? "" : ", ") + (e.empty() ? std::string("no extension") : e);
        *error = "not found (tried " + list + ")";
    }
    return {};
}

bool Resources::Exists(std::string_view path, ResourceKind kind) const { return !Locate(path, kind).empty(); }

// Checks the disk for each kind in turn and takes the lock anew for each. Cached entries are not
// consulted.
bool Resources::Exists(std::string_view path) const {
    for (auto k : {ResourceKind::Text, ResourceKind::Sprite, ResourceKind::Template, ResourceKind::Audio})
        if (Exists(path, k)) return true;
    return false;
}

// The cache is checked before the disk, so a file edited after its first load is not seen until
// ClearCache or SetRoot.
Result<std::string> Resources::LoadText(std::string_view path, LogErrors log) {
    std::lock_guard lock(mutex_);
    std::string n, why;
    if (!NormalizePath(path, n, why)) return Fail<std::string>(ResourceKind::Text, path, why, log);
    if (auto it = texts_.find(n); it != texts_.end()) return {it->second, {}};
    fs::path file = LocateLocked(n, ResourceKind::Text, &why);
    if (file.empty()) return Fail<std::string>(ResourceKind::Text, path, why, log);
    auto text = std::make_shared<std::string>();
    if (!ReadFile(file, *text)) return Fail<std::string>(ResourceKind::Text, path, "unreadable file", log);
    // Done before caching, so later hits return the same stripped text.
    StripBom(*text);
    texts_[n] = text;
    return {text, {}};
}

Result<Sprite> Resources::LoadSprite(std::string_view path, LogErrors log) {
    std::lock_guard lock(mutex_);
    return LoadSpriteLocked(path, log);
}

// Does the work of LoadSprite for callers that already hold mutex_. The sprite is filled in
// privately and enters the cache only after both the image and its sidecar have been accepted, so
// no half-built sprite is shared.
Result<Sprite> Resources::LoadSpriteLocked(std::string_view path, LogErrors log) {
    std::string n, why;
    if (!NormalizePath(path, n, why)) return Fail<Sprite>(ResourceKind::Sprite, path, why, log);
    if (auto it = sprites_.find(n); it != sprites_.end()) return {it->second, {}};
    fs::path file = LocateLocked(n, ResourceKind::Sprite, &why);
    if (file.empty()) return Fail<Sprite>(ResourceKind::Sprite, path, why, log);
    auto s = std::make_shared<Sprite>();
    std::string ext = Lower(ExtensionOf(n));
    // The stored path carries no image extension, so "Skin/a" and "Skin/a.png" give the same
    // s->path, even though they are cached under separate keys.
    s->path = (ext == ".svg" || ext == ".png") ? n.substr(0, n.size() - ext.size()) : n;
    s->file = file.string();
    if (!ReadFile(file, s->data)) return Fail<Sprite>(ResourceKind::Sprite, path, "unreadable file", log);
    bool parsed;
    // The content decides the kind, not the file name, so PNG data in a file named ".svg" still
    // loads as PNG.
    if (IsPng(s->data)) {
        s->kind = Sprite::Kind::Png;
        parsed = ParsePng(*s, why);
    } else if (s->data.find("<svg") != std::string::npos) {
        s->kind = Sprite::Kind::Svg;
        parsed = ParseSvg(*s, why);
    } else {
        parsed = false;
        why = "neither a PNG nor an SVG file";
    }
    if (!parsed) return Fail<Sprite>(ResourceKind::Sprite, path, why + " in " + file.filename().string(), log);

    // Nine-slice borders from the sidecar override the SVG attribute.
    fs::path meta = file.parent_path() / (file.stem().string() + ".meta.json");
    std::error_code ec;
    if (fs::is_regular_file(meta, ec)) {
        std::string text;
        Json j;
        bool good = ReadFile(meta, text);
        if (good) {
            // With exceptions switched off, a syntax error gives a discarded value, which the next
            // line turns into an ordinary failure.
            j = Json::parse(text, nullptr, false);
            good = !j.is_discarded() && j.is_object();
        }
        // A valid sidecar without "border" is accepted and leaves the borders from the SVG
        // attribute in place.
        if (good && j.contains("border")) {
            const Json& b = j["border"];
            std::vector<float> v;
            // A single number means the same border on all sides. A value of another type, or an
            // array with a non-number in it, leaves v empty, and SetBorder then refuses it.
            if (b.is_number()) v.push_back(b.get<float>());
            else if (b.is_array())
                for (auto& e : b) {
                    if (!e.is_number()) {
                        v.clear();
                        break;
                    }
                    v.push_back(e.get<float>());
                }
            good = SetBorder(*s, v);
        }
        // A broken sidecar fails the whole sprite rather than loading it with the wrong borders.
        if (!good)
            return Fail<Sprite>(ResourceKind::Sprite, path,
                                "bad " + meta.filename().string() + " (expected {\"border\": [l, b, r, t]})", log);
    }
    sprites_[n] = s;
    return {s, {}};
}

// Lists the distinct sprite names in the folder, sorts them and loads each one. Subfolders are not
// entered. A folder without sprites gives an empty list, which is a success.
Result<std::vector<SpritePtr>> Resources::LoadAllSprites(std::string_view folder, LogErrors log) {
    std::lock_guard lock(mutex_);
    std::string n, why;
    if (!NormalizePath(folder, n, why)) return Fail<std::vector<SpritePtr>>(ResourceKind::Sprite, folder, why, log);
    if (auto it = folders_.find(n); it != folders_.end()) return {it->second, {}};
    std::error_code ec;
    fs::path dir = root_ / n;
    if (!fs::is_directory(dir, ec))
        return Fail<std::vector<SpritePtr>>(ResourceKind::Sprite, folder, "no such folder", log);
    std::vector<std::string> stems;
    for (auto& entry : fs::directory_iterator(dir, ec)) {
        if (!entry.is_regular_file(ec)) continue;
        std::string name = entry.path().filename().string();
        std::string ext = Lower(entry.path().extension().string());
        if (ext != ".svg" && ext != ".png") continue;
        std::string stem = name.substr(0, name.size() - ext.size());
        // When "a.svg" and "a.png" are both present the name is kept once, and the extension order
        // then picks the SVG.
        if (std::find(stems.begin(), stems.end(), stem) == stems.end()) stems.push_back(stem);
    }
    if (ec) return Fail<std::vector<SpritePtr>>(ResourceKind::Sprite, folder, "unreadable folder", log);
    std::sort(stems.begin(), stems.end(), [](const std::string& a, const std::string& b) { return NaturalLess(a, b); });
    auto list = std::make_shared<std::vector<SpritePtr>>();
    // LoadSpriteLocked reports its own failures; here the sprite is just left out.
    for (auto& stem : stems)
        if (auto r = LoadSpriteLocked(n + "/" + stem, log)) list->push_back(r.value);
    // The list is cached even when some sprites were left out, so they stay out until the caches
    // are cleared.
    folders_[n] = list;
    return {list, {}};
}

Result<Json> Resources::LoadTemplateJson(std::string_view path, LogErrors log) {
    std::lock_guard lock(mutex_);
    std::string n, why;
    if (!NormalizePath(path, n, why)) return Fail<Json>(ResourceKind::Template, path, why, log);
    if (auto it = templates_.find(n); it != templates_.end()) return {it->second, {}};
    fs::path file = LocateLocked(n, ResourceKind::Template, &why);
    if (file.empty()) return Fail<Json>(ResourceKind::Template, path, why, log);
    std::string text;
    if (!ReadFile(file, text)) return Fail<Json>(ResourceKind::Template, path, "unreadable file", log);
    StripBom(text);
    auto j = std::make_shared<Json>();
    // Comments in the JSON are accepted. Unlike the sidecar, this parse throws on an error,
    // because the exception text holds the position that the message should give.
    try {
        *j = Json::parse(text, nullptr, true, /*ignore_comments=*/true);
    } catch (const Json::parse_error& e) {
        std::string what = e.what();
        if (auto close = what.find("] "); what.rfind("[json.exception", 0) == 0 && close != std::string::npos)
            what = what.substr(close + 2);
        return Fail<Json>(ResourceKind::Template, path, "JSON syntax error: " + what, log);
    }
    templates_[n] = j;
    return {j, {}};
}

// Loads each template for real, so syntax errors are found as well as missing files, and good
// templates stay cached for later use. Logging is off because the problems are returned to the
// caller.
std::vector<std::string> Resources::CheckInstalled(std::string_view scene, bool needPrefabs) {
    std::vector<std::string> problems;
    // Works on a copy of the root, since mutex_ is not held across the whole check but taken by
    // each load.
    const fs::path root = Root();
    std::error_code ec;
    if (!fs::is_directory(root, ec)) return {"resources folder " + root.string() + " is missing"};
    if (Result<Json> t = LoadTemplateJson(scene, LogErrors::No); !t)
        problems.push_back(t.error);
    const fs::path prefabs = root / "Prefabs";
    // A missing folder is a problem only when the caller needs it; without it there is nothing
    // further to check.
    if (!fs::is_directory(prefabs, ec)) {
        if (needPrefabs) problems.push_back("templates folder " + prefabs.string() + " is missing");
        return problems;
    }
    int found = 0;
    // The error_code forms keep the walk from throwing; an error ends the loop through the !ec
    // test.
    for (fs::recursive_directory_iterator it(prefabs, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec) || it->path().extension() != ".json") continue;
        ++found;
        // Turns the file back into a resource path: "<root>/Prefabs/UI/Menu.json" becomes
        // "Prefabs/UI/Menu", with forward slashes on every platform because NormalizePath rejects
        // backslashes.
        fs::path rel = it->path().lexically_relative(root);
        rel.replace_extension();
        if (Result<Json> t = LoadTemplateJson(rel.generic_string(), LogErrors::No); !t)
            problems.push_back(t.error);
    }
    if (found == 0) problems.push_back("templates folder " + prefabs.string() + " holds no templates");
    return problems;
}

Result<AudioClip> Resources::LoadAudio(std::string_view path, LogErrors log) {
    std::lock_guard lock(mutex_);
    std::string n, why;
    if (!NormalizePath(path, n, why)) return Fail<AudioClip>(ResourceKind::Audio, path, why, log);
    if (auto it = clips_.find(n); it != clips_.end()) return {it->second, {}};
    fs::path file = LocateLocked(n, ResourceKind::Audio, &why);
    if (file.empty()) return Fail<AudioClip>(ResourceKind::Audio, path, why, log);
    std::string ext = Lower(ExtensionOf(n));
    bool audioExt = ext == ".wav" || ext == ".ogg" || ext == ".mp3";
    // Only the file is found now; its bytes are read when the clip first sounds.
    std::error_code ec;
    // Asking for the size shows early that the file can be reached and is not empty, so such
    // errors appear at load time and not at first play.
    const auto size = fs::file_size(file, ec);
    if (ec) return Fail<AudioClip>(ResourceKind::Audio, path, "unreadable file", log);
    if (size == 0) return Fail<AudioClip>(ResourceKind::Audio, path, "empty file", log);
    // The clip gets its name without the audio extension, followed by the file that was found,
    // which may have another extension than the one asked for.
    auto clip = std::make_shared<AudioClip>(audioExt ? n.substr(0, n.size() - ext.size()) : n, file.string());
    clips_[n] = clip;
    return {clip, {}};
}

// Adds up the clips in the cache only; one that a caller still holds after ClearCache is no longer
// counted.
size_t Resources::HeldAudioBytes() const {
    std::lock_guard lock(mutex_);
    size_t bytes = 0;
    for (auto& [path, clip] : clips_) bytes += clip->HeldBytes();
    return bytes;
}

// Null clears the field and a string loads the sprite. On an error out keeps its old value. The
// load is silent because ctx receives the message, which would otherwise be reported twice.
bool FieldBinding<SpritePtr>::Bind(SpritePtr& out, const Json& v, BindContext& ctx) {
    if (v.is_null()) return out = nullptr, true;
    if (!v.is_string()) return ctx.Error("expected a sprite path"), false;
    auto r = Res().LoadSprite(v.get<std::string>(), LogErrors::No);
    if (!r) return ctx.Error(r.error), false;
    out = r.value;
    return true;
}

// Follows the same rules as the sprite binding. Success means the file exists and is not empty; it
// does not show that the sound can be decoded.
bool FieldBinding<AudioClipPtr>::Bind(AudioClipPtr& out, const Json& v, BindContext& ctx) {
    if (v.is_null()) return out = nullptr, true;
    if (!v.is_string()) return ctx.Error("expected an audio clip path"), false;
    auto r = Res().LoadAudio(v.get<std::string>(), LogErrors::No);
    if (!r) return ctx.Error(r.error), false;
    out = r.value;
    return true;
}

}  // namespace engine
