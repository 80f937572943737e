#pragma once
// Multicast event (button clicks, toggle changes). Listeners run in the order added; a listener may add
// or remove listeners while the event runs.
#include <functional>
#include <memory>
#include <vector>

namespace engine {

template <class... Args>
class Event {
public:
    using Listener = std::function<void(Args...)>;
    void AddListener(Listener l) { listeners_.push_back(std::make_shared<Listener>(std::move(l))); }
    void RemoveAllListeners() { listeners_.clear(); }
    size_t ListenerCount() const { return listeners_.size(); }
    void Invoke(Args... args) const {
        auto copy = listeners_;
        for (auto& l : copy)
            if (*l) (*l)(args...);
    }

private:
    std::vector<std::shared_ptr<Listener>> listeners_;
};

}  // namespace engine
