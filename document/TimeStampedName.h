#pragma once

#include <string>

namespace platform {
class NamedStorage;
}

// "%y%m%d%H%M%S.jpg" of the local time, made unique in the storage: the name
// an imported picture takes.
std::string MakeTimeStampedStreamName(const platform::NamedStorage& storage);
