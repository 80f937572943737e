#include "engine/Engine.h"
int main() {
    engine::Engine eng;
    eng.RunFrames(1);
    return 0;
}
