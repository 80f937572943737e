// Box2D times every stage of its step for b2World::GetProfile(), a few clock reads per island per
// step, and nothing in the game reads that profile. Debian ships Box2D as a shared library whose own
// calls to b2Timer go through the symbol table, so these definitions in the program take their place
// (the way a program's malloc replaces the C library's) and the profile reads zero.
#include <box2d/b2_timer.h>

b2Timer::b2Timer() {}

void b2Timer::Reset() {}

float b2Timer::GetMilliseconds() const { return 0.0f; }
