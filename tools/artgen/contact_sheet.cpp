// contact_sheet: rasterises SVG sprites with SDL2_image (the same path the game uses) and lays
// them out on one PNG.
//
//   contact_sheet [--size N] [--cols N] [--bg RRGGBB] [--tint RRGGBB] [--compose] out.png (dir|file.svg)...
//
// Folders are searched recursively; files are placed in natural order (2 before 10) and listed on
// stdout with their cell index. --tint multiplies every sprite by a colour, the way the game tints
// bricks, so both the white art and its tinted look can be checked. --compose draws a sibling
// "<name>_icon.svg" untinted over "<name>.svg", as the special bricks are shown in play.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Natural order: runs of digits compare by value.
bool NaturalLess(const std::string& a, const std::string& b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        // The casts matter because isdigit is undefined for negative values, which a plain char
        // can hold for non-ASCII bytes in a path.
        if (std::isdigit(static_cast<unsigned char>(a[i])) && std::isdigit(static_cast<unsigned char>(b[j]))) {
            size_t i2 = i, j2 = j;
            while (i2 < a.size() && std::isdigit(static_cast<unsigned char>(a[i2]))) ++i2;
            while (j2 < b.size() && std::isdigit(static_cast<unsigned char>(b[j2]))) ++j2;
            unsigned long long na = std::strtoull(a.substr(i, i2 - i).c_str(), nullptr, 10);
            unsigned long long nb = std::strtoull(b.substr(j, j2 - j).c_str(), nullptr, 10);
            // For skin_2.svg against skin_10.svg the runs give 2 and 10, so skin_2 goes first,
            // though as text '1' sorts before '2'. Runs of equal value, such as 07 and 7, may
            // differ in length, so each index jumps past its own run.
            if (na != nb) return na < nb;
            i = i2;
            j = j2;
        } else {
            if (a[i] != b[j]) return a[i] < b[j];
            ++i;
            ++j;
        }
    }
    // At least one name is used up here. The one with less left goes first, and equal remainders
    // give false, as std::sort requires of equivalent names.
    return a.size() - i < b.size() - j;
}

// Six characters keep the value within 24 bits, and the end check refuses trailing non-hex text.
// For 5a5f6e, v >> 8 is 5a5f and the cast keeps 5f as green. On failure rgb is left untouched.
bool ParseColor(const char* text, Uint8 rgb[3]) {
    if (std::strlen(text) != 6) return false;
    char* end = nullptr;
    unsigned long v = std::strtoul(text, &end, 16);
    if (*end != '\0') return false;
    rgb[0] = Uint8(v >> 16);
    rgb[1] = Uint8(v >> 8);
    rgb[2] = Uint8(v);
    return true;
}

// Returns a surface the caller must free, or nullptr with the reason in SDL_GetError. The loader
// fits the drawing into size x size and keeps its proportions, so one side can come out shorter.
SDL_Surface* LoadSvg(const std::string& file, int size) {
    SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb");
    if (!rw) return nullptr;
    SDL_Surface* img = IMG_LoadSizedSVG_RW(rw, size, size);
    // The SVG loader leaves the stream open, so it is closed here whether or not the load worked.
    SDL_RWclose(rw);
    return img;
}

void Blit(SDL_Surface* img, SDL_Surface* sheet, int x, int y, int size) {
    SDL_SetSurfaceBlendMode(img, SDL_BLENDMODE_BLEND);
    // Centres the image in its square: a 128x64 image in a 128 cell starts 32 pixels down.
    SDL_Rect dst{x + (size - img->w) / 2, y + (size - img->h) / 2, img->w, img->h};
    SDL_BlitSurface(img, nullptr, sheet, &dst);
}

// Exit code 2 marks a bad command line; file and SDL errors return 1.
int Usage() {
    std::fprintf(stderr,
                 "usage: contact_sheet [--size N] [--cols N] [--bg RRGGBB] [--tint RRGGBB] [--compose] out.png "
                 "(dir|file.svg)...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int size = 128, cols = 8;
    Uint8 bg[3] = {0x5a, 0x5f, 0x6e};
    Uint8 tint[3] = {255, 255, 255};
    bool tinted = false, compose = false;
    std::vector<std::string> inputs;
    std::string out;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        bool hasValue = i + 1 < argc;
        if (arg == "--size" && hasValue) {
            size = std::atoi(argv[++i]);
        } else if (arg == "--cols" && hasValue) {
            cols = std::atoi(argv[++i]);
        } else if (arg == "--bg" && hasValue) {
            if (!ParseColor(argv[++i], bg)) return Usage();
        } else if (arg == "--tint" && hasValue) {
            if (!ParseColor(argv[++i], tint)) return Usage();
            tinted = true;
        } else if (arg == "--compose") {
            compose = true;
        } else if (out.empty()) {
            out = arg;
        } else {
            inputs.push_back(arg);
        }
    }
    // atoi turns a non-number into 0, which the lower bounds refuse along with real values out of
    // range.
    if (out.empty() || inputs.empty() || size < 8 || size > 2048 || cols < 1) return Usage();

    std::vector<std::string> files;
    for (const auto& in : inputs) {
        std::error_code ec;
        if (fs::is_directory(in, ec)) {
            std::vector<std::string> found;
            for (const auto& e : fs::recursive_directory_iterator(in, ec))
                if (e.is_regular_file() && e.path().extension() == ".svg") found.push_back(e.path().string());
            // Directory iteration has no defined order. Sorting each folder separately keeps the
            // inputs in command-line order.
            std::sort(found.begin(), found.end(), NaturalLess);
            files.insert(files.end(), found.begin(), found.end());
        } else if (fs::is_regular_file(in, ec)) {
            files.push_back(in);
        } else {
            std::fprintf(stderr, "contact_sheet: no such file or folder: %s\n", in.c_str());
            return 1;
        }
    }
    if (files.empty()) {
        std::fprintf(stderr, "contact_sheet: no .svg files found\n");
        return 1;
    }

    // With size 128 the pad is 8 and a cell 136. Ten files in 8 columns need (10 + 7) / 8 = 2
    // rows, so the sheet is 8 * 136 + 8 = 1096 wide and 280 high; the extra pad closes the right
    // and bottom edges.
    const int pad = std::max(4, size / 16);
    const int cell = size + pad;
    const int rows = (int(files.size()) + cols - 1) / cols;
    // Fewer files than columns narrow the sheet instead of leaving empty columns.
    const int shownCols = std::min<int>(cols, int(files.size()));
    SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(0, shownCols * cell + pad, rows * cell + pad, 32,
                                                        SDL_PIXELFORMAT_RGBA32);
    if (!sheet) {
        std::fprintf(stderr, "contact_sheet: %s\n", SDL_GetError());
        return 1;
    }
    SDL_FillRect(sheet, nullptr, SDL_MapRGBA(sheet->format, bg[0], bg[1], bg[2], 255));
    // A lighter square behind each cell shows each sprite's own bounds.
    Uint32 cellColor = SDL_MapRGBA(sheet->format, Uint8(std::min(255, bg[0] + 14)),
                                   Uint8(std::min(255, bg[1] + 14)), Uint8(std::min(255, bg[2] + 14)), 255);

    int failures = 0;
    for (size_t n = 0; n < files.size(); ++n) {
        const int x = pad + int(n % cols) * cell, y = pad + int(n / cols) * cell;
        SDL_Rect back{x, y, size, size};
        SDL_FillRect(sheet, &back, cellColor);
        SDL_Surface* img = LoadSvg(files[n], size);
        // A failed sprite keeps its index and empty square, so later cells still match the
        // listing. The sheet is still written, but the exit code becomes 1.
        if (!img) {
            std::printf("%3zu  %s  FAILED: %s\n", n, files[n].c_str(), SDL_GetError());
            ++failures;
            continue;
        }
        std::printf("%3zu  %s  %dx%d\n", n, files[n].c_str(), img->w, img->h);
        // The colour mod multiplies red, green and blue and leaves alpha alone, so white areas
        // take the tint exactly. It belongs to this surface, which is why the icon loaded below
        // stays untinted.
        if (tinted) SDL_SetSurfaceColorMod(img, tint[0], tint[1], tint[2]);
        Blit(img, sheet, x, y, size);
        // brick.svg becomes brick, then brick_icon.svg in the same folder. An icon found by the
        // folder search also gets a cell of its own.
        fs::path icon = fs::path(files[n]).replace_extension("");
        icon += "_icon.svg";
        std::error_code ec;
        if (compose && fs::is_regular_file(icon, ec)) {
            if (SDL_Surface* top = LoadSvg(icon.string(), size)) {
                Blit(top, sheet, x, y, size);
                SDL_FreeSurface(top);
            }
        }
        SDL_FreeSurface(img);
    }
    if (IMG_SavePNG(sheet, out.c_str()) != 0) {
        std::fprintf(stderr, "contact_sheet: cannot write %s: %s\n", out.c_str(), SDL_GetError());
        SDL_FreeSurface(sheet);
        return 1;
    }
    SDL_FreeSurface(sheet);
    return failures ? 1 : 0;
}
