/*
 * Turns template JSON into a detached node tree in two passes. The first creates nodes and
 * components and queues a job for each component and override; the second runs the jobs, so
 * overrides and field binders work on a tree that is already complete. Problems are collected in
 * one error list instead of ending the build, and a single entry in it discards the tree. The
 * Templates functions at the end wrap this for a path or for ready JSON, and the Instantiate pair
 * attaches the tree to a parent only after it has succeeded.
 */
#include "engine/Template.h"

#include <algorithm>
#include <exception>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Resources.h"

namespace engine {
namespace {

// Compared with the size of the template stack, which includes the outermost file, so 31 levels of
// instances fit below that file.
constexpr size_t kMaxNesting = 32;  // template instances inside template instances

bool IsComment(const std::string& key) { return key.rfind("//", 0) == 0; }

// Cuts at the last slash and keeps the rest, extension included: "ui/Panel" gives "Panel".
std::string FileStem(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// On false, out is untouched. With allowScalar a single number fills both axes, so 2 reads as (2,
// 2).
bool ReadVec2(const Json& v, Vec2& out, bool allowScalar = false) {
    if (allowScalar && v.is_number()) {
        out = {v.get<float>(), v.get<float>()};
        return true;
    }
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) return false;
    out = {v[0].get<float>(), v[1].get<float>()};
    return true;
}

// Anchors are fractions of the parent with y pointing up: "top" is the point (0.5, 1). Where min
// and max differ, the rect stretches along that axis, so "topStretch" runs from (0, 1) to (1, 1).
// An unknown name leaves min and max unset.
bool AnchorPreset(const std::string& name, Vec2& min, Vec2& max) {
    struct Preset {
        const char* name;
        Vec2 min, max;
    };
    static const Preset presets[] = {
        {"stretch", {0, 0}, {1, 1}},          {"center", {.5f, .5f}, {.5f, .5f}},
        {"top", {.5f, 1}, {.5f, 1}},          {"bottom", {.5f, 0}, {.5f, 0}},
        {"left", {0, .5f}, {0, .5f}},         {"right", {1, .5f}, {1, .5f}},
        {"topLeft", {0, 1}, {0, 1}},          {"topRight", {1, 1}, {1, 1}},
        {"bottomLeft", {0, 0}, {0, 0}},       {"bottomRight", {1, 0}, {1, 0}},
        {"topStretch", {0, 1}, {1, 1}},       {"bottomStretch", {0, 0}, {1, 0}},
        {"leftStretch", {0, 0}, {0, 1}},      {"rightStretch", {1, 0}, {1, 1}},
        {"hStretch", {0, .5f}, {1, .5f}},     {"vStretch", {.5f, 0}, {.5f, 1}},
    };
    for (auto& p : presets)
        if (name == p.name) {
            min = p.min;
            max = p.max;
            return true;
        }
    return false;
}

// State of one build, used once. The stack tracks the files being expanded, keep holds their JSON,
// and jobs_ carries work from BuildNode to Bind. Bind must come last, after the outermost
// BuildNode has returned.
class Builder {
public:
    std::vector<std::string> errors;
    std::unique_ptr<Node> top;

    // Builds a node (and its subtree) under parent, or as the top when parent is null. `root` is the
    // root of the template file the JSON belongs to (null: this node is that root).
    Node* BuildNode(const Json& j, Node* parent, const std::string& file, Node* root, int layer,
                    const std::string& defaultName) {
        if (!j.is_object()) {
            // A plain node stands in for the bad entry, so the rest of the tree is still built and
            // its errors are reported in the same run.
            Node* n = NewNode(parent, defaultName);
            NodeError(n, root, file, "a node must be a JSON object");
            return n;
        }
        Node* node;
        if (auto t = j.find("template"); t != j.end()) {
            // The instance is the template's own root node, not a wrapper around it. The keys
            // beside "template" are applied below, after the template's own, so for the name the
            // instance wins over the template, and the template over the file name.
            node = BuildInstance(j, *t, parent, file, root, layer, defaultName);
            if (!node) return nullptr;
        } else {
            node = NewNode(parent, defaultName);
            node->SetLayer(layer);
        }
        // Jobs and messages from these keys carry the root of the file they are written in. For a
        // nested instance that is the outer file's root, not the root of the template it brings
        // in.
        Node* fileRoot = root ? root : node;
        ApplyNodeKeys(j, node, file, fileRoot);
        return node;
    }

    // Second pass: every field of every component, in tree order.
    void Bind() {
        for (auto& job : jobs_) {
            if (!job.component) {
                BindOverride(job);
                continue;
            }
            BindFields(*job.component, *job.type, *job.json, job.node, job.root, job.file, false);
        }
    }

    // Keeps cached template JSON alive while jobs point into it.
    std::vector<std::shared_ptr<const Json>> keep;
    // A path is pushed before its nodes are built and popped afterwards, so using the same
    // template twice side by side is not a cycle.
    std::vector<std::string> stack;  // template files being built, for cycles

private:
    struct Job {
        Component* component = nullptr;  // null: an override entry
        const ComponentTypeBase* type = nullptr;
        const Json* json = nullptr;
        Node* node = nullptr;
        Node* root = nullptr;
        std::string file;
    };
    // Order matters: a template's jobs are queued before those of the instance using it. If the
    // template sets a field to 1 and an override sets it to 2, the override runs later and 2
    // stays.
    std::vector<Job> jobs_;

    Node* NewNode(Node* parent, const std::string& name) {
        auto n = std::make_unique<Node>(name);
        if (parent) return parent->AddChild(std::move(n));
        // Reached once per build, since nodes below the top are created with a parent. The builder
        // owns the whole tree through this pointer until Finish hands it over.
        top = std::move(n);
        return top.get();
    }

    void NodeError(Node* node, Node* root, const std::string& file, const std::string& message) {
        BindContext ctx{root, node, file, "", &errors};
        ctx.Error(message);
    }

    Node* BuildInstance(const Json& j, const Json& t, Node* parent, const std::string& file, Node* root, int layer,
                        const std::string& defaultName) {
        // Reports the problem on a placeholder node and lets the build go on. The instance's
        // "name" is read here already, because ApplyNodeKeys would set it too late for this
        // message.
        auto fail = [&](const std::string& message) {
            auto name = j.find("name");
            bool named = name != j.end() && name->is_string() && !name->get<std::string>().empty();
            Node* n = NewNode(parent, named ? name->get<std::string>() : defaultName);
            NodeError(n, root ? root : n, file, message);
            return n;
        };
        if (!t.is_string()) return fail("\"template\" must be a resource path");
        std::string path = t.get<std::string>();
        // The outermost file is on the stack too, so a template that contains itself is caught at
        // once. If a uses b and b uses a, the message ends in "a -> b -> a".
        if (std::find(stack.begin(), stack.end(), path) != stack.end()) {
            std::string chain;
            for (auto& s : stack) chain += s + " -> ";
            return fail("template cycle: " + chain + path);
        }
        if (stack.size() >= kMaxNesting) return fail("templates nested too deeply at '" + path + "'");
        auto r = Res().LoadTemplateJson(path, LogErrors::No);
        if (!r) return fail(r.error);
        // Jobs store raw pointers into this JSON and run after this function has returned, so the
        // builder must share ownership of it.
        keep.push_back(r.value);
        if (!r->is_object()) return fail("template '" + path + "': the root must be a JSON object");
        stack.push_back(path);
        // The null root makes the template's top node the root for its own entries.
        Node* node = BuildNode(*r, parent, path, nullptr, layer, FileStem(path));
        stack.pop_back();
        return node;
    }

    void ApplyNodeKeys(const Json& j, Node* node, const std::string& file, Node* root) {
        if (!j.is_object()) return;
        bool instance = j.contains("template");
        // The name first: later messages name the node by it.
        if (auto name = j.find("name"); name != j.end()) {
            if (name->is_string() && !name->get<std::string>().empty()) node->SetName(name->get<std::string>());
            else NodeError(node, root, file, "\"name\" must be a non-empty string");
        }
        for (auto& [key, v] : j.items()) {
            if (IsComment(key) || key == "name" || key == "template" || key == "rect" || key == "components" ||
                key == "children" || key == "overrides")
                continue;
            if (key == "active") {
                if (v.is_boolean()) node->SetActive(v.get<bool>());
                else NodeError(node, root, file, "\"active\" must be true or false");
            } else if (key == "layer") {
                if (v.is_number_integer() && v.get<int>() >= 0 && v.get<int>() <= 31) node->SetLayer(v.get<int>());
                else NodeError(node, root, file, "\"layer\" must be a whole number 0..31");
            } else {
                NodeError(node, root, file, "unknown key '" + key + "'");
            }
        }
        if (auto r = j.find("rect"); r != j.end()) ApplyRect(*r, node, file, root);
        if (auto c = j.find("components"); c != j.end()) AddComponents(*c, node, file, root);
        if (auto o = j.find("overrides"); o != j.end()) {
            if (!instance) NodeError(node, root, file, "\"overrides\" needs a \"template\"");
            else if (!o->is_array()) NodeError(node, root, file, "\"overrides\" must be an array");
            else
                for (auto& e : *o) {
                    if (!e.is_object()) {
                        NodeError(node, root, file, "an override must be a JSON object");
                        continue;
                    }
                    // Only queued here, so an override can also target nodes from the "children"
                    // of the same entry, which are built further down.
                    jobs_.push_back({nullptr, nullptr, &e, node, root, file});
                }
        }
        if (auto ch = j.find("children"); ch != j.end()) {
            if (!ch->is_array()) {
                NodeError(node, root, file, "\"children\" must be an array");
                return;
            }
            // Runs after "layer" was applied, so children without a layer of their own start with
            // this node's final one.
            for (auto& c : *ch) BuildNode(c, node, file, root, node->Layer(), "Node");
        }
    }

    void ApplyRect(const Json& r, Node* node, const std::string& file, Node* root) {
        auto bad = [&](const std::string& key, const std::string& what) {
            NodeError(node, root, file, "rect \"" + key + "\": " + what);
        };
        if (!r.is_object()) return NodeError(node, root, file, "\"rect\" must be a JSON object");
        RectTransform& rt = node->Rect();
        // The preset first, so explicit anchors refine it.
        if (auto a = r.find("anchor"); a != r.end()) {
            // With "topStretch" and an anchorMin of [0.1, 1], the preset sets (0, 1) to (1, 1) and
            // the loop below then moves just the minimum to (0.1, 1).
            Vec2 mn, mx;
            if (a->is_string() && AnchorPreset(a->get<std::string>(), mn, mx)) node->SetAnchors(mn, mx);
            else bad("anchor", "unknown preset " + a->dump());
        }
        for (auto& [key, v] : r.items()) {
            Vec2 p;
            if (key == "anchor" || IsComment(key)) continue;
            if (key == "anchorMin" || key == "anchorMax" || key == "pivot" || key == "pos" || key == "size") {
                if (!ReadVec2(v, p)) {
                    bad(key, "expected [x, y]");
                    continue;
                }
                if (key == "anchorMin") rt.anchorMin = p;
                else if (key == "anchorMax") rt.anchorMax = p;
                else if (key == "pivot") rt.pivot = p;
                else if (key == "pos") rt.anchoredPosition = p;
                else rt.sizeDelta = p;
            } else if (key == "scale") {
                if (ReadVec2(v, p, true)) rt.localScale = p;
                else bad(key, "expected a number or [sx, sy]");
            } else if (key == "rotation" || key == "z") {
                if (!v.is_number()) {
                    bad(key, "expected a number");
                    continue;
                }
                if (key == "rotation") rt.localRotation = v.get<float>();
                else node->SetLocalZ(v.get<float>());
            } else {
                bad(key, "unknown key");
            }
        }
    }

    // A bad entry is reported and skipped, and the others are still added. Field values are not
    // read here; they wait for the second pass.
    void AddComponents(const Json& list, Node* node, const std::string& file, Node* root) {
        if (!list.is_array()) return NodeError(node, root, file, "\"components\" must be an array");
        for (auto& c : list) {
            if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
                NodeError(node, root, file, "a component must be an object with a \"type\" name");
                continue;
            }
            std::string typeName = c["type"].get<std::string>();
            const ComponentTypeBase* type = ComponentRegistry::Instance().Find(typeName);
            if (!type) {
                NodeError(node, root, file, "unknown component type '" + typeName + "'");
                continue;
            }
            std::unique_ptr<Component> comp;
            try {
                comp = type->Create();
            } catch (const std::exception& e) {
                NodeError(node, root, file, "component '" + typeName + "' failed to construct: " + e.what());
                continue;
            }
            if (!comp) {
                NodeError(node, root, file, "component type '" + typeName + "' cannot be created (abstract)");
                continue;
            }
            // Set before the component joins the node, so it is attached with its starting state
            // already in place.
            if (auto en = c.find("enabled"); en != c.end()) {
                if (en->is_boolean()) comp->SetEnabled(en->get<bool>());
                else NodeError(node, root, file, "component '" + typeName + "': \"enabled\" must be true or false");
            }
            // The node takes ownership; the raw pointer in the job relies on the component staying
            // on the node until Bind.
            Component* raw = node->AddComponent(std::move(comp));
            jobs_.push_back({raw, type, &c, node, root, file});
        }
    }

    void BindOverride(const Job& job) {
        const Json& o = *job.json;
        BindContext ctx{job.root, job.node, job.file, "", &errors};
        std::string path = ".";
        if (auto n = o.find("node"); n != o.end()) {
            if (!n->is_string()) return ctx.Error("override: \"node\" must be a node path");
            path = n->get<std::string>();
        }
        Node* target = ctx.ResolveNode(path);
        if (!target) return ctx.Error("override: no node at path '" + path + "'");
        auto t = o.find("type");
        if (t == o.end() || !t->is_string()) return ctx.Error("override: \"type\" must name a component type");
        const ComponentTypeBase* type = ComponentRegistry::Instance().Find(t->get<std::string>());
        if (!type) return ctx.Error("override: unknown component type '" + t->get<std::string>() + "'");
        Component* comp = nullptr;
        // Takes the first match in the node's component order, so a second component of the same
        // type on that node cannot be overridden this way.
        for (auto& c : target->Components())
            if (type->IsInstance(c.get())) {
                comp = c.get();
                break;
            }
        if (!comp)
            return ctx.Error("override: node '" + path + "' has no " + t->get<std::string>() + " component");
        // The target node is passed for messages, but root and file stay those of the file that
        // wrote the override.
        BindFields(*comp, *type, o, target, job.root, job.file, true);
    }

    // Fields may stand directly in the object or under "fields". The second form reaches fields
    // whose names are taken here, such as one called "type" or "enabled". "node" is reserved in
    // overrides only; in a component entry it is bound as an ordinary field.
    void BindFields(Component& comp, const ComponentTypeBase& type, const Json& obj, Node* node, Node* root,
                    const std::string& file, bool isOverride) {
        for (auto& [key, v] : obj.items()) {
            if (key == "type" || IsComment(key)) continue;
            if (key == "enabled" && !isOverride) continue;  // applied when the component was created
            if (key == "node" && isOverride) continue;
            if (key == "enabled") {
                if (v.is_boolean()) comp.SetEnabled(v.get<bool>());
                else NodeError(node, root, file, "override: \"enabled\" must be true or false");
                continue;
            }
            if (key == "fields") {
                if (!v.is_object()) {
                    NodeError(node, root, file, "component '" + type.Name() + "': \"fields\" must be a JSON object");
                    continue;
                }
                for (auto& [fk, fv] : v.items())
                    if (!IsComment(fk)) BindOne(comp, type, fk, fv, node, root, file);
                continue;
            }
            BindOne(comp, type, key, v, node, root, file);
        }
    }

    void BindOne(Component& comp, const ComponentTypeBase& type, const std::string& key, const Json& v, Node* node,
                 Node* root, const std::string& file) {
        BindContext ctx{root, node, file, type.Name() + "." + key, &errors};
        const auto* binder = type.FindField(key);
        if (!binder) return ctx.Error("unknown field");
        // A binder may report its own, more exact message and return false. The general message is
        // added only if the count has not grown, so one bad value does not produce two errors.
        size_t before = errors.size();
        bool ok;
        try {
            ok = (*binder)(comp, v, ctx);
        } catch (const std::exception& e) {
            return ctx.Error("bad value " + v.dump() + ": " + e.what());
        }
        if (!ok && errors.size() == before) ctx.Error("bad value " + v.dump());
    }
};

// Success needs an empty error list; otherwise the tree stays in the builder and is destroyed with
// it. The same messages go to the log on one line, joined by "; ", and to the caller one per line.
std::unique_ptr<Node> Finish(Builder& b, const std::string& file, std::string* error) {
    if (b.errors.empty()) {
        if (error) error->clear();
        return std::move(b.top);
    }
    std::string line, all;
    for (auto& e : b.errors) {
        line += (line.empty() ? "" : "; ") + e;
        all += (all.empty() ? "" : "\n") + e;
    }
    LogError("Templates: '" + file + "' not created: " + line);
    if (error) *error = all;
    return nullptr;
}

// json must outlive this call, because the jobs point into it until Bind has run.
std::unique_ptr<Node> BuildFrom(Builder& b, const Json& json, const std::string& file, std::string* error) {
    if (!json.is_object()) {
        b.errors.push_back(file + ": the template root must be a JSON object");
        return Finish(b, file, error);
    }
    b.stack.push_back(file);
    b.BuildNode(json, nullptr, file, nullptr, 0, FileStem(file));
    // Runs even after errors in the first pass, so structural mistakes and bad field values are
    // reported together.
    b.Bind();
    return Finish(b, file, error);
}

// A null tree means the build failed, and the parent is then left unchanged.
Node* Attach(std::unique_ptr<Node> tree, Node* parent) {
    return tree ? parent->AddChild(std::move(tree)) : nullptr;
}

// Called before anything is built, so without a place to attach to no template is loaded.
Node* ParentOrScene(Node* parent, const std::string& file, std::string* error) {
    if (parent) return parent;
    if (auto* eng = Engine::Current()) return eng->SceneRoot();
    std::string msg = file + ": no parent given and no engine running";
    LogError("Templates: '" + file + "' not created: " + msg);
    if (error) *error = msg;
    return nullptr;
}

}  // namespace

std::unique_ptr<Node> Templates::Build(const std::string& path, std::string* error) {
    Builder b;
    // Logging is off for the load because Finish logs the same error with the template's name.
    auto r = Res().LoadTemplateJson(path, LogErrors::No);
    if (!r) {
        b.errors.push_back(r.error);
        return Finish(b, path, error);
    }
    b.keep.push_back(r.value);
    return BuildFrom(b, *r, path, error);
}

std::unique_ptr<Node> Templates::BuildJson(const Json& json, const std::string& file, std::string* error) {
    Builder b;
    return BuildFrom(b, json, file, error);
}

Node* Templates::Instantiate(const std::string& path, Node* parent, std::string* error) {
    Node* p = ParentOrScene(parent, path, error);
    return p ? Attach(Build(path, error), p) : nullptr;
}

Node* Templates::InstantiateJson(const Json& json, Node* parent, const std::string& file, std::string* error) {
    Node* p = ParentOrScene(parent, file, error);
    return p ? Attach(BuildJson(json, file, error), p) : nullptr;
}

}  // namespace engine
