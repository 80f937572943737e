#pragma once
// Names the data writes in any case (ease names, loop types, table columns) compared as ASCII.
//
//   if (EqualsNoCase(name, "Yoyo")) type = LoopType::Yoyo;
#include <string_view>

namespace engine {

// True when a and b are the same but for the case of ASCII letters.
inline bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

}  // namespace engine
