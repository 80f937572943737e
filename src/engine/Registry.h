#pragma once
// Component registry for object templates.
//
// A component class describes the fields and handlers the template loader binds:
//
//   class UITipPayConfirm : public UIFloatDialog {
//   public:
//       static void Describe(engine::ComponentType<UITipPayConfirm>& t) {
//           UIFloatDialog::Describe(t);                        // base fields and handlers
//           t.Field("mGoodsDesc", &UITipPayConfirm::mGoodsDesc);  // Ref<Text> <- node path
//           t.Handler("PayConfirm", &UITipPayConfirm::PayConfirm);
//       }
//   };
//   PELLORIA_COMPONENT(UITipPayConfirm)
//
// In a template, a component object's keys other than "type" (and the keys inside its optional "fields"
// object) name declared fields. Values: numbers, booleans, strings, [x, y] vectors, "#RRGGBBAA" colours,
// node paths for Ref<...> fields (relative to the node holding the component; a leading "/" starts at
// the template root; "" or "." is the node itself; ".." steps up), arrays for std::vector fields (null =
// empty slot), and "Type.Method" for Event fields (the handler of the nearest component of that type on
// the node or its ancestors within the instantiated tree; "Type.Method:3" calls an int handler with 3).
// Template format and loader: engine/Template.h.
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/Node.h"

namespace engine {

using Json = nlohmann::json;
class ComponentTypeBase;

// What a binder sees while binding one field.
struct BindContext {
    Node* templateRoot = nullptr;
    Node* self = nullptr;
    std::string file;   // template path, for messages
    std::string field;  // field name, for messages
    std::vector<std::string>* errors = nullptr;

    // Node path relative to `self` ("/..." from the template root, "" or "." for self). Null when absent.
    Node* ResolveNode(const std::string& path) const;
    // Records "<file>: node '<self path>': field '<field>': <message>".
    void Error(const std::string& message) const;
    // Finds a handler "Type.Method" on the node or its ancestors; empty function (and an error) if absent.
    std::function<void()> ResolveHandler(const std::string& handlerName) const;
    std::function<void(bool)> ResolveBoolHandler(const std::string& handlerName) const;
    std::function<void(float)> ResolveFloatHandler(const std::string& handlerName) const;
    std::function<void(const std::string&)> ResolveStringHandler(const std::string& handlerName) const;
};

// Turns a template value into a field value. Specialise for new field types (sprites, clips...).
template <class F, class Enable = void>
struct FieldBinding;  // no default: a field type without a binding does not compile

template <>
struct FieldBinding<bool> {
    static bool Bind(bool& out, const Json& v, BindContext& ctx) {
        if (!v.is_boolean() && !v.is_number_integer()) return ctx.Error("expected a boolean"), false;
        out = v.is_boolean() ? v.get<bool>() : v.get<int>() != 0;
        return true;
    }
};
template <class F>
struct FieldBinding<F, std::enable_if_t<std::is_arithmetic_v<F> && !std::is_same_v<F, bool>>> {
    static bool Bind(F& out, const Json& v, BindContext& ctx) {
        if (!v.is_number()) return ctx.Error("expected a number"), false;
        out = v.get<F>();
        return true;
    }
};
template <class F>
struct FieldBinding<F, std::enable_if_t<std::is_enum_v<F>>> {
    static bool Bind(F& out, const Json& v, BindContext& ctx) {
        if (!v.is_number_integer()) return ctx.Error("expected an integer"), false;
        out = static_cast<F>(v.get<int>());
        return true;
    }
};
template <>
struct FieldBinding<std::string> {
    static bool Bind(std::string& out, const Json& v, BindContext& ctx) {
        if (!v.is_string()) return ctx.Error("expected a string"), false;
        out = v.get<std::string>();
        return true;
    }
};
template <>
struct FieldBinding<Vec2> {
    static bool Bind(Vec2& out, const Json& v, BindContext& ctx) {
        if (v.is_number()) {
            out = {v.get<float>(), v.get<float>()};
            return true;
        }
        if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
            return ctx.Error("expected [x, y]"), false;
        out = {v[0].get<float>(), v[1].get<float>()};
        return true;
    }
};
template <>
struct FieldBinding<Vec3> {
    static bool Bind(Vec3& out, const Json& v, BindContext& ctx) {
        if (!v.is_array() || v.size() < 2 || v.size() > 3) return ctx.Error("expected [x, y, z]"), false;
        for (auto& e : v)
            if (!e.is_number()) return ctx.Error("expected numbers"), false;
        out = {v[0].get<float>(), v[1].get<float>(), v.size() == 3 ? v[2].get<float>() : 0.f};
        return true;
    }
};
template <>
struct FieldBinding<Color> {
    static bool Bind(Color& out, const Json& v, BindContext& ctx) {
        if (v.is_string()) {
            if (Color::TryParseHtml(v.get<std::string>().c_str(), out)) return true;
            return ctx.Error("bad colour '" + v.get<std::string>() + "'"), false;
        }
        if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
            float c[4] = {1, 1, 1, 1};
            for (size_t i = 0; i < v.size(); ++i) {
                if (!v[i].is_number()) return ctx.Error("expected colour numbers"), false;
                c[i] = v[i].get<float>();
            }
            out = {c[0], c[1], c[2], c[3]};
            return true;
        }
        return ctx.Error("expected a colour"), false;
    }
};
template <>
struct FieldBinding<Ref<Node>> {
    static bool Bind(Ref<Node>& out, const Json& v, BindContext& ctx) {
        if (v.is_null()) return out = nullptr, true;
        if (!v.is_string()) return ctx.Error("expected a node path"), false;
        Node* n = ctx.ResolveNode(v.get<std::string>());
        if (!n) return ctx.Error("no node at path '" + v.get<std::string>() + "'"), false;
        out = n;
        return true;
    }
};
template <class T>
struct FieldBinding<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static bool Bind(Ref<T>& out, const Json& v, BindContext& ctx) {
        if (v.is_null()) return out = nullptr, true;
        if (!v.is_string()) return ctx.Error("expected a node path"), false;
        Node* n = ctx.ResolveNode(v.get<std::string>());
        if (!n) return ctx.Error("no node at path '" + v.get<std::string>() + "'"), false;
        T* c = n->GetComponent<T>();
        if (!c) return ctx.Error("node '" + v.get<std::string>() + "' has no component of the field's type"), false;
        out = c;
        return true;
    }
};
template <class T>
struct FieldBinding<std::vector<T>> {
    static bool Bind(std::vector<T>& out, const Json& v, BindContext& ctx) {
        if (!v.is_array()) return ctx.Error("expected an array"), false;
        out.clear();
        bool ok = true;
        for (auto& e : v) {
            T item{};
            if (!e.is_null()) ok = FieldBinding<T>::Bind(item, e, ctx) && ok;
            out.push_back(std::move(item));
        }
        return ok;
    }
};
template <>
struct FieldBinding<Event<>> {
    static bool Bind(Event<>& out, const Json& v, BindContext& ctx) {
        if (!v.is_string()) return ctx.Error("expected \"Type.Method\""), false;
        auto fn = ctx.ResolveHandler(v.get<std::string>());
        if (!fn) return false;
        out.AddListener(std::move(fn));
        return true;
    }
};
template <>
struct FieldBinding<Event<bool>> {
    static bool Bind(Event<bool>& out, const Json& v, BindContext& ctx) {
        if (!v.is_string()) return ctx.Error("expected \"Type.Method\""), false;
        auto fn = ctx.ResolveBoolHandler(v.get<std::string>());
        if (!fn) return false;
        out.AddListener(std::move(fn));
        return true;
    }
};
template <>
struct FieldBinding<Event<float>> {
    static bool Bind(Event<float>& out, const Json& v, BindContext& ctx) {
        if (!v.is_string()) return ctx.Error("expected \"Type.Method\""), false;
        auto fn = ctx.ResolveFloatHandler(v.get<std::string>());
        if (!fn) return false;
        out.AddListener(std::move(fn));
        return true;
    }
};
template <>
struct FieldBinding<Event<const std::string&>> {
    static bool Bind(Event<const std::string&>& out, const Json& v, BindContext& ctx) {
        if (!v.is_string()) return ctx.Error("expected \"Type.Method\""), false;
        auto fn = ctx.ResolveStringHandler(v.get<std::string>());
        if (!fn) return false;
        out.AddListener(std::move(fn));
        return true;
    }
};

class ComponentTypeBase {
public:
    using Binder = std::function<bool(Component&, const Json&, BindContext&)>;
    virtual ~ComponentTypeBase() = default;
    const std::string& Name() const { return name_; }
    virtual std::unique_ptr<Component> Create() const = 0;
    virtual bool IsInstance(const Component* c) const = 0;
    // The registered class, and a derivation test between registered classes (used by TypeOf to pick the
    // most derived match): ThrowNullOfClass throws a null pointer to the class, which a base class's
    // CatchesClassOf handler catches through the derived-to-base pointer conversion.
    virtual const std::type_info& ClassInfo() const = 0;
    virtual void ThrowNullOfClass() const = 0;
    virtual bool CatchesClassOf(const ComponentTypeBase& other) const = 0;
    bool DerivesFrom(const ComponentTypeBase& base) const { return base.CatchesClassOf(*this); }
    const Binder* FindField(const std::string& name) const {
        auto it = fields_.find(name);
        return it == fields_.end() ? nullptr : &it->second;
    }
    const std::function<void(Component&)>* FindHandler(const std::string& name) const {
        auto it = handlers_.find(name);
        return it == handlers_.end() ? nullptr : &it->second;
    }
    const std::function<void(Component&, bool)>* FindBoolHandler(const std::string& name) const {
        auto it = boolHandlers_.find(name);
        return it == boolHandlers_.end() ? nullptr : &it->second;
    }
    const std::function<void(Component&, float)>* FindFloatHandler(const std::string& name) const {
        auto it = floatHandlers_.find(name);
        return it == floatHandlers_.end() ? nullptr : &it->second;
    }
    const std::function<void(Component&, const std::string&)>* FindStringHandler(const std::string& name) const {
        auto it = stringHandlers_.find(name);
        return it == stringHandlers_.end() ? nullptr : &it->second;
    }
    const std::map<std::string, Binder>& Fields() const { return fields_; }

protected:
    friend class ComponentRegistry;
    std::string name_;
    std::map<std::string, Binder> fields_;
    std::map<std::string, std::function<void(Component&)>> handlers_;
    std::map<std::string, std::function<void(Component&, bool)>> boolHandlers_;
    std::map<std::string, std::function<void(Component&, float)>> floatHandlers_;
    std::map<std::string, std::function<void(Component&, const std::string&)>> stringHandlers_;
};

template <class C>
class ComponentType : public ComponentTypeBase {
public:
    std::unique_ptr<Component> Create() const override {
        if constexpr (std::is_default_constructible_v<C> && !std::is_abstract_v<C>)
            return std::make_unique<C>();
        else
            return nullptr;
    }
    bool IsInstance(const Component* c) const override { return dynamic_cast<const C*>(c) != nullptr; }
    const std::type_info& ClassInfo() const override { return typeid(C); }
    void ThrowNullOfClass() const override { throw static_cast<const C*>(nullptr); }
    bool CatchesClassOf(const ComponentTypeBase& other) const override {
        try {
            other.ThrowNullOfClass();
        } catch (const C*) {
            return true;
        } catch (...) {
        }
        return false;
    }

    // A field of C or of a base class of C.
    template <class B, class F>
    ComponentType& Field(const std::string& name, F B::*member) {
        static_assert(std::is_base_of_v<B, C>);
        fields_[name] = [member](Component& c, const Json& v, BindContext& ctx) {
            return FieldBinding<F>::Bind(static_cast<C&>(c).*member, v, ctx);
        };
        return *this;
    }
    // A template key handled by code (setters, enums written as names...).
    ComponentType& Custom(const std::string& name, std::function<bool(C&, const Json&, BindContext&)> fn) {
        fields_[name] = [fn = std::move(fn)](Component& c, const Json& v, BindContext& ctx) {
            return fn(static_cast<C&>(c), v, ctx);
        };
        return *this;
    }
    template <class B>
    ComponentType& Handler(const std::string& name, void (B::*fn)()) {
        static_assert(std::is_base_of_v<B, C>);
        handlers_[name] = [fn](Component& c) { (static_cast<C&>(c).*fn)(); };
        return *this;
    }
    template <class B>
    ComponentType& Handler(const std::string& name, void (B::*fn)(bool)) {
        static_assert(std::is_base_of_v<B, C>);
        boolHandlers_[name] = [fn](Component& c, bool v) { (static_cast<C&>(c).*fn)(v); };
        return *this;
    }
    template <class B>
    ComponentType& Handler(const std::string& name, void (B::*fn)(float)) {
        static_assert(std::is_base_of_v<B, C>);
        floatHandlers_[name] = [fn](Component& c, float v) { (static_cast<C&>(c).*fn)(v); };
        return *this;
    }
    template <class B>
    ComponentType& Handler(const std::string& name, void (B::*fn)(const std::string&)) {
        static_assert(std::is_base_of_v<B, C>);
        stringHandlers_[name] = [fn](Component& c, const std::string& v) { (static_cast<C&>(c).*fn)(v); };
        return *this;
    }
    // A handler taking an int, bound with a fixed argument: "Type.Method:3".
    template <class B>
    ComponentType& Handler(const std::string& name, void (B::*fn)(int)) {
        static_assert(std::is_base_of_v<B, C>);
        intHandlers_[name] = [fn](Component& c, int v) { (static_cast<C&>(c).*fn)(v); };
        return *this;
    }
    std::map<std::string, std::function<void(Component&, int)>> intHandlers_;
};

class ComponentRegistry {
public:
    static ComponentRegistry& Instance();
    template <class C>
    bool Register(const std::string& name) {
        auto t = std::make_unique<ComponentType<C>>();
        t->name_ = name;
        C::Describe(*t);
        intHandlerTables_[name] = &t->intHandlers_;
        types_[name] = std::move(t);
        return true;
    }
    const ComponentTypeBase* Find(std::string_view name) const;
    // Registered type of a live component (most derived registered match).
    const ComponentTypeBase* TypeOf(const Component* c) const;
    const std::map<std::string, std::function<void(Component&, int)>>* IntHandlers(const std::string& type) const;
    std::vector<std::string> Names() const;

private:
    std::map<std::string, std::unique_ptr<ComponentTypeBase>, std::less<>> types_;
    std::map<std::string, std::map<std::string, std::function<void(Component&, int)>>*> intHandlerTables_;
};

}  // namespace engine

// Registers a component class under its own name (place in the class's .cpp, global namespace or the
// class's namespace).
#define PELLORIA_COMPONENT_NAMED(C, NAME) \
    static const bool pelloria_registered_##NAME = ::engine::ComponentRegistry::Instance().Register<C>(#NAME)
#define PELLORIA_COMPONENT(C) PELLORIA_COMPONENT_NAMED(C, C)
