#pragma once

#include "imaging/ColorHelpers.h"

class CEnvParam;

// The environment's recent colours: up to ten, oldest first. A new colour is
// appended while there is room, else the oldest drops out and the new one
// becomes the last. With onlyNew a colour already listed is not added again
// (returns false).
bool PushRecentColor(CEnvParam& env, COLORREF colour, bool onlyNew);
