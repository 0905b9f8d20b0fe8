#pragma once

#include <string>

namespace style_defaults {

// The face of every new style (GBK).
std::string DefaultFaceName();

} // namespace style_defaults
