#pragma once
// Physics layer numbers shared by the play screens; fixed when the instance is made.
#include "shell/Singleton.h"

class LayerManager : public Singleton<LayerManager> {
public:
    const int LayerUI = 5;
    const int LayerBall = 8;
    const int LayerBrick = 9;
    const int LayerProperty = 10;
    const int LayerFallingBall = 12;
};
