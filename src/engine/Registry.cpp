/*
 * Looks up registered component types by name or by live object, and turns template strings into
 * nodes and callable listeners. A handler string is split, its type is found in the registry, and
 * the nearest matching component from the node upwards becomes the target of a closure that
 * fetches the component again when called. Failures go through the bind context's error report and
 * come back as a null node or an empty function, so callers have to test the result. The registry
 * is one shared object filled by Register; the lookups here only read it.
 */
#include "engine/Registry.h"

#include <charconv>
#include <typeinfo>

#include "engine/Log.h"

namespace engine {

// ---------------------------------------------------------------- registry

ComponentRegistry& ComponentRegistry::Instance() {
    // Function-local: registrations run during static initialisation of other files.
    static ComponentRegistry registry;
    return registry;
}

const ComponentTypeBase* ComponentRegistry::Find(std::string_view name) const {
    auto it = types_.find(name);
    return it == types_.end() ? nullptr : it->second.get();
}

const ComponentTypeBase* ComponentRegistry::TypeOf(const Component* c) const {
    if (!c) return nullptr;
    const ComponentTypeBase* best = nullptr;
    // An exact class match ends the search at once. Otherwise several registered base classes may
    // match, and a candidate replaces the current best only when it derives from it, so map order
    // does not decide between a base and its derived class.
    for (auto& [name, type] : types_) {
        if (!type->IsInstance(c)) continue;
        if (type->ClassInfo() == typeid(*c)) return type.get();
        if (!best || type->DerivesFrom(*best)) best = type.get();
    }
    return best;
}

const std::map<std::string, std::function<void(Component&, int)>>* ComponentRegistry::IntHandlers(
    const std::string& type) const {
    // Register stores a table for each type, so null means the type is unknown, while a type
    // without int handlers gives an empty table.
    auto it = intHandlerTables_.find(type);
    return it == intHandlerTables_.end() ? nullptr : it->second;
}

std::vector<std::string> ComponentRegistry::Names() const {
    std::vector<std::string> out;
    out.reserve(types_.size());
    for (auto& [name, type] : types_) out.push_back(name);
    return out;
}

// ---------------------------------------------------------------- binding context

namespace {

// Names from the top of the (detached) tree down to the node, the top's own name included.
std::string NodeLabel(const Node* n) {
    if (!n) return "?";
    std::string label = n->Name();
    for (const Node* p = n->Parent(); p; p = p->Parent()) label = p->Name() + "/" + label;
    return label;
}

Node* ChildNamed(const Node* n, std::string_view name) {
    // Children being destroyed are passed over, so a path can reach a live sibling of the same
    // name. With duplicate names the first child wins.
    for (auto& ch : n->Children())
        if (ch->Name() == name && !ch->Destroying()) return ch.get();
    return nullptr;
}

struct HandlerTarget {
    Ref<Component> target;
    const ComponentTypeBase* type = nullptr;
    std::string typeName, method;
    bool hasArg = false;
    int arg = 0;
};

// Parses "Type.Method" / "Type.Method:N" and finds the nearest component of Type from the node up.
bool FindTarget(const BindContext& ctx, const std::string& handlerName, HandlerTarget& t) {
    // The first dot splits the text: "Shop.Buy:3" gives type "Shop", method "Buy" and argument 3.
    // A dot at either end is refused, as one half would be empty.
    auto dot = handlerName.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == handlerName.size()) {
        ctx.Error("bad handler '" + handlerName + "' (expected \"Type.Method\")");
        return false;
    }
    t.typeName = handlerName.substr(0, dot);
    t.method = handlerName.substr(dot + 1);
    if (auto colon = t.method.find(':'); colon != std::string::npos) {
        std::string argText = t.method.substr(colon + 1);
        t.method.resize(colon);
        // The number has to use up the whole rest of the text: ":3x", ":" and a value too large
        // for int are all errors.
        auto [end, ec] = std::from_chars(argText.data(), argText.data() + argText.size(), t.arg);
        if (ec != std::errc{} || end != argText.data() + argText.size() || t.method.empty()) {
            ctx.Error("bad handler '" + handlerName + "' (expected \"Type.Method:N\" with a whole number N)");
            return false;
        }
        t.hasArg = true;
    }
    t.type = ComponentRegistry::Instance().Find(t.typeName);
    if (!t.type) {
        ctx.Error("handler '" + handlerName + "': unknown component type '" + t.typeName + "'");
        return false;
    }
    // The node itself is searched before its parents. IsInstance also accepts classes derived from
    // the named type, but the method is later looked up in the named type's own tables.
    for (const Node* n = ctx.self; n; n = n->Parent())
        for (auto& c : n->Components())
            if (t.type->IsInstance(c.get())) {
                t.target = c.get();
                return true;
            }
    ctx.Error("handler '" + handlerName + "': no " + t.typeName + " component on the node or its ancestors");
    return false;
}

// A handler without arguments: a void() handler, or an int handler with its fixed argument.
std::function<void()> PlainListener(const BindContext& ctx, const HandlerTarget& t, const std::string& handlerName) {
    Ref<Component> ref = t.target;
    if (t.hasArg) {
        auto* table = ComponentRegistry::Instance().IntHandlers(t.typeName);
        if (!table || !table->count(t.method)) {
            ctx.Error("handler '" + handlerName + "': " + t.typeName + " has no int handler '" + t.method + "'");
            return {};
        }
        // The function is copied into the closure, so the listener holds no pointer into the
        // registry's tables.
        auto fn = table->at(t.method);
        int arg = t.arg;
        return [ref, fn, arg] {
            if (auto* c = ref.get()) fn(*c, arg);
        };
    }
    if (auto* h = t.type->FindHandler(t.method)) {
        auto fn = *h;
        return [ref, fn] {
            if (auto* c = ref.get()) fn(*c);
        };
    }
    // This second lookup only picks the clearer message: a method that exists but needs ":N", or
    // one that does not exist.
    auto* table = ComponentRegistry::Instance().IntHandlers(t.typeName);
    if (table && table->count(t.method))
        ctx.Error("handler '" + handlerName + "' takes an int: write \"" + handlerName + ":N\"");
    else
        ctx.Error("handler '" + handlerName + "': " + t.typeName + " has no handler '" + t.method + "'");
    return {};
}

// Events with a value take a handler of that value type, or a plain handler that ignores the value.
template <class V, class Finder>
std::function<void(V)> ValueListener(const BindContext& ctx, const std::string& handlerName, Finder find) {
    HandlerTarget t;
    if (!FindTarget(ctx, handlerName, t)) return {};
    // A fixed argument rules out the typed handler: "Type.Method:3" passes 3 and drops the event's
    // own value.
    if (!t.hasArg)
        if (auto* h = find(*t.type, t.method)) {
            auto fn = *h;
            Ref<Component> ref = t.target;
            return [ref, fn](V v) {
                if (auto* c = ref.get()) fn(*c, v);
            };
        }
    auto plain = PlainListener(ctx, t, handlerName);
    if (!plain) return {};
    return [plain](V) { plain(); };
}

}  // namespace

Node* BindContext::ResolveNode(const std::string& path) const {
    Node* cur = self;
    std::string_view rest = path;
    if (!rest.empty() && rest[0] == '/') {
        cur = templateRoot;
        // Without a template root, "/" climbs to the topmost ancestor. The root's own name is not
        // part of the path: "/A" is a child of the root.
        if (!cur)
            for (cur = self; cur && cur->Parent(); cur = cur->Parent()) {
            }
        rest.remove_prefix(1);
    }
    while (cur && !rest.empty()) {
        auto slash = rest.find('/');
        std::string_view part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
        // Empty parts are skipped, so "A//B" equals "A/B". A ".." above the top or a missing child
        // makes the node null, which ends the loop.
        if (part.empty() || part == ".") continue;
        cur = part == ".." ? cur->Parent() : ChildNamed(cur, part);
    }
    return cur;
}

void BindContext::Error(const std::string& message) const {
    std::string line = file + ": node '" + NodeLabel(self) + "'";
    if (!field.empty()) line += ": field '" + field + "'";
    line += ": " + message;
    if (errors) errors->push_back(std::move(line));
    else LogError(line);
}

std::function<void()> BindContext::ResolveHandler(const std::string& handlerName) const {
    HandlerTarget t;
    if (!FindTarget(*this, handlerName, t)) return {};
    return PlainListener(*this, t, handlerName);
}

std::function<void(bool)> BindContext::ResolveBoolHandler(const std::string& handlerName) const {
    return ValueListener<bool>(*this, handlerName, [](const ComponentTypeBase& t, const std::string& m) {
        return t.FindBoolHandler(m);
    });
}

std::function<void(float)> BindContext::ResolveFloatHandler(const std::string& handlerName) const {
    return ValueListener<float>(*this, handlerName, [](const ComponentTypeBase& t, const std::string& m) {
        return t.FindFloatHandler(m);
    });
}

std::function<void(const std::string&)> BindContext::ResolveStringHandler(const std::string& handlerName) const {
    return ValueListener<const std::string&>(*this, handlerName, [](const ComponentTypeBase& t, const std::string& m) {
        return t.FindStringHandler(m);
    });
}

}  // namespace engine
