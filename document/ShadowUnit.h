#pragma once

// The unit of shadow offsets: the height of the letter "A" laid out in the
// default art-font style, in page units. Offsets are stored in tenths of it.
float ShadowUnitHeight();
