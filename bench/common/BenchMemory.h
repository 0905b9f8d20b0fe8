#pragma once

#include <fstream>
#include <string>

namespace velmora::bench {

// A "Vm…:" field of this process's status, in KiB; 0 when it is not there.
inline long StatusKib(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::stol(line.substr(field.size()));
    return 0;
}

// The process's peak resident memory so far, in KiB.
inline long PeakKib()
{
    return StatusKib("VmHWM:");
}

} // namespace velmora::bench
