#pragma once
// Base of scene objects and components, and the weak handle that reads as empty once its target is gone.
#include <memory>

namespace engine {

class Object;
struct ObjectToken {
    Object* ptr = nullptr;
};

class Object {
public:
    Object() : token_(std::make_shared<ObjectToken>(ObjectToken{this})) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() { token_->ptr = nullptr; }
    const std::shared_ptr<ObjectToken>& Token() const { return token_; }

private:
    std::shared_ptr<ObjectToken> token_;
};

// Weak handle to a Node or Component. Empty after the target is destroyed (at the end of the frame
// in which Destroy was called).
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) { Reset(p); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) {
        Reset(o.get());
    }
    Ref& operator=(T* p) {
        Reset(p);
        return *this;
    }
    Ref& operator=(std::nullptr_t) {
        Reset(nullptr);
        return *this;
    }
    void Reset(T* p) {
        ptr_ = p;
        token_ = p ? static_cast<const Object*>(p)->Token() : nullptr;
    }
    T* get() const { return token_ && token_->ptr ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }

private:
    std::shared_ptr<ObjectToken> token_;
    T* ptr_ = nullptr;
};

}  // namespace engine
