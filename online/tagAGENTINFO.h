#pragma once

#include <array>
#include <cstdint>
#include <string>

// A service agent (AGENTINFO): 13 GBK strings and the found flag.
//  0 agent id, 1 verification code, 2 name, 3 identity card number,
//  4 employer, 5 fixed-line telephone, 6 mobile, 7 bank, 8 bank card number,
//  9 registration date, 10 confirmation date, 11 stop date, 12 business status.
struct tagAGENTINFO {
    static constexpr int kStringCount = 13;

    std::array<std::string, kStringCount> strings;
    int32_t found = 0;

    bool operator==(const tagAGENTINFO&) const = default;
};
