#pragma once
// Object templates: JSON files under the resource root ("Prefabs/UIPause" -> Prefabs/UIPause.json)
// that describe a tree of nodes with their rects and components.
//
// A node:
//   { "name": "UIPause",              default: the file's name for a template root, "Node" below it
//     "active": true,                 default true
//     "layer": 5,                     physics layer 0..31; default: the parent's layer (0 at the top)
//     "rect": { "anchor": "stretch",  preset, see below; anchors default to the centre
//               "anchorMin": [x, y], "anchorMax": [x, y],     override the preset
//               "pivot": [x, y],      default [0.5, 0.5]
//               "pos": [x, y],        anchored position
//               "size": [w, h],       size delta: the size on fixed axes, the margin sum on stretched ones
//               "scale": s | [sx, sy], "rotation": degrees, "z": z },
//     "components": [ { "type": "Image", "sprite": "Textures/UI/panel", "color": "#FFFFFFFF" },
//                     { "type": "UIPause", "enabled": true, "fields": { "mCloseBtn": ["Box/Close"] } } ],
//     "children": [ ...nodes... ],
//     "template": "Prefabs/Other",    this node is an instance of another template: its "name", "active",
//                                     "layer" and "rect" keys override the other's root, its
//                                     "components" and "children" are added after the other's
//     "overrides": [ { "node": "Label", "type": "Text", "text": "Play" } ]
//                                     (with "template") fields set on a component of the instance after
//                                     its own bindings; "node" is relative to this node, default "." }
// Keys starting with "//" are comments; any other unknown key is an error.
//
// Anchor presets: stretch, center, top, bottom, left, right, topLeft, topRight, bottomLeft, bottomRight,
// topStretch, bottomStretch, leftStretch, rightStretch (stretched along the edge), hStretch, vStretch
// (stretched across the middle). Presets set anchors only; the pivot stays as given.
//
// Component keys other than "type", "enabled" and "fields" (and the keys inside "fields") are fields
// declared by the component's Describe (engine/Registry.h has the value forms). Fields bind in key
// order of the JSON object (alphabetical), so binders must not depend on each other's order.
//
// Instantiating builds the whole tree detached (no life cycle runs), creates every component, then
// binds every field (so paths may name nodes later in the file), then attaches the tree under the
// parent, where Awake and OnEnable run with the fields already bound. Any error (syntax, unknown
// component type, unknown field, bad value, unresolved path or handler, missing sprite...) creates
// nothing: the call returns null, logs one line naming the template and every error (file, node path,
// field), and lists the errors, one per line, in *error.
#include <memory>
#include <string>

#include "engine/Node.h"
#include "engine/Registry.h"

namespace engine {

class Templates {
public:
    // Instantiates the template under parent (null = the current engine's scene root).
    static Node* Instantiate(const std::string& path, Node* parent, std::string* error = nullptr);
    // Same from JSON in hand; file names the source in messages.
    static Node* InstantiateJson(const Json& json, Node* parent, const std::string& file,
                                 std::string* error = nullptr);
    // Builds and binds the tree without attaching it anywhere (no life cycle has run).
    static std::unique_ptr<Node> Build(const std::string& path, std::string* error = nullptr);
    static std::unique_ptr<Node> BuildJson(const Json& json, const std::string& file, std::string* error = nullptr);
};

inline Node* Instantiate(const std::string& path, Node* parent, std::string* error = nullptr) {
    return Templates::Instantiate(path, parent, error);
}
inline Node* InstantiateJson(const Json& json, Node* parent, const std::string& file,
                             std::string* error = nullptr) {
    return Templates::InstantiateJson(json, parent, file, error);
}

}  // namespace engine
