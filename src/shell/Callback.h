#pragma once
// Multicast callables without result: each holds any number of targets, invoked in the order in which
// they were combined.
//
// C++ cannot have a plain class and a class template under one name, so the plain callback is
// `Callback<>`; `Callback<T>` and `Callback<T, U>` carry one or two values.
//
// A callback is a value: copying it copies its list of targets, and combining into one copy leaves the
// others as they were. Invoking runs over the list as it stood when the call began, so a target that
// adds to the same callback while it runs does not see the new target called in that round.
#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

template <class... Args>
class Callback {
public:
    using Target = std::function<void(Args...)>;

    Callback() = default;
    Callback(std::nullptr_t) {}
    // Any callable taking Args...; an empty std::function or a null function pointer adds nothing.
    template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, Callback> &&
                                                !std::is_same_v<std::decay_t<F>, std::nullptr_t> &&
                                                std::is_invocable_v<F&, Args...>>>
    Callback(F&& f) {
        Target t(std::forward<F>(f));
        if (t) mTargets = std::make_shared<const std::vector<Target>>(1, std::move(t));
    }

    // Appends the other callback's targets after this one's.
    Callback& operator+=(const Callback& other) {
        if (!other.mTargets) return *this;
        if (!mTargets) {
            mTargets = other.mTargets;
            return *this;
        }
        auto combined = std::make_shared<std::vector<Target>>(*mTargets);
        combined->insert(combined->end(), other.mTargets->begin(), other.mTargets->end());
        mTargets = std::move(combined);
        return *this;
    }
    friend Callback operator+(Callback a, const Callback& b) {
        a += b;
        return a;
    }

    // Calls every target in order. Calling an empty callback does nothing.
    void operator()(Args... args) const {
        auto targets = mTargets;  // keeps the list alive even if a target reassigns this callback
        if (!targets) return;
        for (const Target& t : *targets) t(args...);
    }

    explicit operator bool() const { return mTargets && !mTargets->empty(); }
    bool operator==(std::nullptr_t) const { return !static_cast<bool>(*this); }
    std::size_t Count() const { return mTargets ? mTargets->size() : 0; }
    void Clear() { mTargets.reset(); }

private:
    std::shared_ptr<const std::vector<Target>> mTargets;
};
