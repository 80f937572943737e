// Box2D times every stage of its step for b2World::GetProfile(), a few clock reads per island per
// step, and nothing in the game reads that profile. Box2D is built with the game without its own
// b2_timer.cpp, so these no-op definitions are the only ones and the profile reads zero.
#include <box2d/b2_timer.h>

b2Timer::b2Timer() {}

void b2Timer::Reset() {}

float b2Timer::GetMilliseconds() const { return 0.0f; }
