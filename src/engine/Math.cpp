/*
 * Turns a hex colour string into a Color; length and digits are checked before out is written.
 */
#include "engine/Math.h"

#include <cctype>
#include <cstring>

namespace engine {

bool Color::TryParseHtml(const char* text, Color& out) {
    if (!text) return false;
    if (*text == '#') ++text;
    size_t n = std::strlen(text);
    if (n != 6 && n != 8) return false;
    unsigned v[4] = {0, 0, 0, 255};
    // Two hex digits make one channel: "80" gives 8 * 16 + 0 = 128. Alpha starts at 255, so six
    // digits give an opaque colour.
    for (size_t i = 0; i < n; i += 2) {
        unsigned byte = 0;
        for (size_t k = 0; k < 2; ++k) {
            char ch = char(std::tolower(static_cast<unsigned char>(text[i + k])));
            int d = ch >= '0' && ch <= '9' ? ch - '0' : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10 : -1;
            if (d < 0) return false;
            byte = byte * 16 + unsigned(d);
        }
        v[i / 2] = byte;
    }
    out = FromBytes(int(v[0]), int(v[1]), int(v[2]), int(v[3]));
    return true;
}

}  // namespace engine
