#pragma once
// Resource store: the game's packaged files under one root folder, loaded by path.
//
// Paths are relative to the root, without extension, as the game names them ("Text/default",
// "Prefabs/UIPause", "Textures/Skin/skin_3", "Level/LevelConfig"). Each kind tries its own extensions:
//   text:     .txt .json .csv .conf, then the name as it is
//   sprite:   .svg .png
//   template: .json
//   audio:    .wav .ogg .mp3
// A path whose last part already has an extension ("Sound/btn_click.mp3") is tried as it is first; for
// audio the other audio extensions of the same name are tried next (the clip may be shipped as WAV).
// Paths must stay inside the root: "..", absolute paths, backslashes and empty names are rejected.
//
// Results are cached and shared. A missing or unreadable resource gives a Result without value and one
// log line naming the path (pass LogErrors::No to keep quiet, e.g. when the caller reports it itself).
//
// Sprites: SVG natural size comes from the root element's width/height (px, pt, pc, mm, cm, in) or its
// viewBox; PNG size from the IHDR chunk. Nine-slice borders (natural pixels, left, bottom, right, top)
// come from a sidecar "<name>.meta.json" {"border": [l, b, r, t]} or, for SVG, from a
// data-border="l b r t" attribute on the root element (the sidecar wins).
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/Registry.h"
#include "engine/Sprite.h"

namespace engine {

template <class T>
struct Result {
    std::shared_ptr<const T> value;
    std::string error;  // set when value is null
    bool ok() const { return value != nullptr; }
    explicit operator bool() const { return ok(); }
    const T& operator*() const { return *value; }
    const T* operator->() const { return value.get(); }
};

enum class ResourceKind { Text, Sprite, Template, Audio };
enum class LogErrors { Yes, No };

// "a2" < "a10", "skin_9" < "skin_10": runs of digits compare by value.
bool NaturalLess(std::string_view a, std::string_view b);

class Resources {
public:
    static Resources& Instance();

    // "<exe dir>/resources", then "<exe dir>/../resources", then the source tree's resources folder.
    static std::filesystem::path DefaultRoot();
    // Changes the root (the --resources option) and drops every cached resource. False (and one log
    // line) when the folder does not exist; the old root stays.
    bool SetRoot(const std::filesystem::path& dir);
    std::filesystem::path Root() const;

    Result<std::string> LoadText(std::string_view path, LogErrors log = LogErrors::Yes);
    Result<Sprite> LoadSprite(std::string_view path, LogErrors log = LogErrors::Yes);
    // Every sprite directly in the folder, in natural order of file names ("skin_2" before "skin_10").
    // A file that does not load is left out (and logged); a missing folder is an error.
    Result<std::vector<SpritePtr>> LoadAllSprites(std::string_view folder, LogErrors log = LogErrors::Yes);
    // Parsed template JSON; a syntax error names the line and column.
    Result<Json> LoadTemplateJson(std::string_view path, LogErrors log = LogErrors::Yes);
    // The clip of a sound file; its bytes are read when it first sounds (AudioClip::Data).
    Result<AudioClip> LoadAudio(std::string_view path, LogErrors log = LogErrors::Yes);

    // True when the path names a resource of any kind (no log line either way).
    bool Exists(std::string_view path) const;
    bool Exists(std::string_view path, ResourceKind kind) const;
    // File the path resolves to for the kind; empty when none (error says why).
    std::filesystem::path Locate(std::string_view path, ResourceKind kind, std::string* error = nullptr) const;

    void ClearCache();
    // Sound bytes the clips handed out hold now (they read their files on first play).
    size_t HeldAudioBytes() const;

    // What an installed game cannot start without: the scene template and, when the root has a
    // "Prefabs" folder or `needPrefabs` is set, at least one template there, every one of them JSON.
    // Empty when all is there; otherwise one line per problem, each naming the resource.
    std::vector<std::string> CheckInstalled(std::string_view scene, bool needPrefabs);

private:
    Resources();
    std::filesystem::path LocateLocked(std::string_view path, ResourceKind kind, std::string* error) const;
    Result<Sprite> LoadSpriteLocked(std::string_view path, LogErrors log);

    mutable std::recursive_mutex mutex_;
    std::filesystem::path root_;
    std::unordered_map<std::string, std::shared_ptr<const std::string>> texts_;
    std::unordered_map<std::string, std::shared_ptr<const Sprite>> sprites_;
    std::unordered_map<std::string, std::shared_ptr<const std::vector<SpritePtr>>> folders_;
    std::unordered_map<std::string, std::shared_ptr<const Json>> templates_;
    std::unordered_map<std::string, std::shared_ptr<const AudioClip>> clips_;
};

inline Resources& Res() { return Resources::Instance(); }

// Template fields that name a sprite or a clip by resource path (null = none). A missing resource is a
// binding error.
template <>
struct FieldBinding<SpritePtr> {
    static bool Bind(SpritePtr& out, const Json& v, BindContext& ctx);
};
template <>
struct FieldBinding<AudioClipPtr> {
    static bool Bind(AudioClipPtr& out, const Json& v, BindContext& ctx);
};

}  // namespace engine
