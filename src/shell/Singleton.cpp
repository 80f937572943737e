#include "shell/Singleton.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace singleton_detail {

std::uint64_t EngineGeneration() {
    static std::mutex mutex;
    static engine::Ref<engine::Node> seenRoot;
    static std::uint64_t generation = 0;
    std::lock_guard<std::mutex> lock(mutex);
    engine::Engine* eng = engine::Engine::Current();
    engine::Node* root = eng ? eng->PersistentRoot() : nullptr;
    // The persistent root is a fresh object in every engine; a weak handle to the old one reads as empty
    // once that engine is gone, so a new engine is noticed even at the same address.
    if (root && seenRoot.get() != root) {
        seenRoot = root;
        ++generation;
    }
    return generation;
}

std::string FullTypeName(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                     std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(type.name());
}

std::string ShortTypeName(const std::type_info& type) {
    std::string name = FullTypeName(type);
    // Strip namespaces of the class itself, not of template arguments.
    int depth = 0;
    size_t cut = std::string::npos;
    for (size_t i = 0; i + 1 < name.size(); ++i) {
        if (name[i] == '<') ++depth;
        else if (name[i] == '>') --depth;
        else if (depth == 0 && name[i] == ':' && name[i + 1] == ':') cut = i + 2;
    }
    return cut == std::string::npos ? name : name.substr(cut);
}

}  // namespace singleton_detail
