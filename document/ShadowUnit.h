#pragma once

// The unit of shadow offsets: the height of the letter "A" laid out in the
// default art-font style, in page units. Offsets are stored in tenths of it.
float ShadowUnitHeight();

// The art-font layout measures the unit once it is loaded; until then the
// line height of the default face stands in.
using ShadowUnitMeasure = float (*)();
void SetShadowUnitMeasure(ShadowUnitMeasure measure);
