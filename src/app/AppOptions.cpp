#include "app/AppOptions.h"

#include <charconv>
#include <cstring>

namespace {
bool ParseLong(const char* s, long& v) {
    auto end = s + std::strlen(s);
    auto r = std::from_chars(s, end, v);
    return r.ec == std::errc() && r.ptr == end;
}
}  // namespace

const char* AppUsage() {
    return "usage: pelloria [--headless] [--automation] [--data-dir DIR] [--resources DIR]\n"
           "                [--seed N] [--platform android|ios|desktop] [--screen WxH]\n"
           "                [--frames N] [--scene TEMPLATE] [--safe-area TOP,BOTTOM[,LEFT,RIGHT]]\n";
}

bool ParseAppOptions(int argc, char** argv, AppOptions& out, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                error = std::string(name) + " needs a value";
                return nullptr;
            }
            return argv[++i];
        };
        if (a == "--headless") out.headless = true;
        else if (a == "--automation") out.automation = true;
        else if (a == "--help" || a == "-h") out.help = true;
        else if (a == "--data-dir") {
            const char* v = value("--data-dir");
            if (!v) return false;
            out.dataDir = v;
        } else if (a == "--resources") {
            const char* v = value("--resources");
            if (!v) return false;
            out.resources = v;
        } else if (a == "--scene") {
            const char* v = value("--scene");
            if (!v) return false;
            out.scene = v;
        } else if (a == "--safe-area") {
            const char* v = value("--safe-area");
            if (!v) return false;
            out.safeArea = v;
        } else if (a == "--seed") {
            const char* v = value("--seed");
            long s = 0;
            if (!v) return false;
            if (!ParseLong(v, s) || s < 0) return error = "--seed needs a non-negative integer", false;
            out.seed = uint64_t(s);
            out.seedGiven = true;
        } else if (a == "--frames") {
            const char* v = value("--frames");
            if (!v) return false;
            if (!ParseLong(v, out.frames) || out.frames < 0) return error = "--frames needs a count", false;
        } else if (a == "--platform") {
            const char* v = value("--platform");
            if (!v) return false;
            out.platform = v;
            if (out.platform != "android" && out.platform != "ios" && out.platform != "desktop")
                return error = "--platform must be android, ios or desktop", false;
        } else if (a == "--screen") {
            const char* v = value("--screen");
            if (!v) return false;
            std::string s = v;
            auto x = s.find('x');
            long w = 0, h = 0;
            if (x == std::string::npos || !ParseLong(s.substr(0, x).c_str(), w) ||
                !ParseLong(s.substr(x + 1).c_str(), h) || w < 64 || h < 64 || w > 8192 || h > 8192)
                return error = "--screen needs WxH, e.g. 1080x1920", false;
            out.screenWidth = int(w);
            out.screenHeight = int(h);
        } else {
            error = "unknown option " + a;
            return false;
        }
    }
    if (out.automation) out.headless = true;
    return true;
}
