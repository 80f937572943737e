#pragma once
// Fades of short-lived effects, timed in their templates: a "value" tween animation running from 1 to 0
// on a node drives the alpha of every graphic on that node.
#include "engine/Node.h"

// Hooks every such animation at and below root to its graphics and plays it from the start.
void PlayFadeAnimations(engine::Node* root);
