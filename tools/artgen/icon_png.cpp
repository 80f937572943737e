// icon_png: renders an SVG at a square size into a PNG with SDL2_image, the rasteriser the game uses.
//
//   icon_png in.svg SIZE out.png
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: icon_png in.svg SIZE out.png\n");
        return 2;
    }
    const int size = std::atoi(argv[2]);
    if (size < 8 || size > 4096) {
        std::fprintf(stderr, "icon_png: SIZE must be 8..4096\n");
        return 2;
    }
    SDL_RWops* rw = SDL_RWFromFile(argv[1], "rb");
    SDL_Surface* icon = rw ? IMG_LoadSizedSVG_RW(rw, size, size) : nullptr;
    if (rw) SDL_RWclose(rw);
    if (!icon) {
        std::fprintf(stderr, "icon_png: cannot read %s: %s\n", argv[1], SDL_GetError());
        return 1;
    }
    const int saved = IMG_SavePNG(icon, argv[3]);
    SDL_FreeSurface(icon);
    if (saved != 0) {
        std::fprintf(stderr, "icon_png: cannot write %s: %s\n", argv[3], SDL_GetError());
        return 1;
    }
    return 0;
}
