#pragma once

#include <array>
#include <cstdint>
#include <string>

// One resource record of the library and the online service: 11 strings
// (GBK) and 4 integers, copied by value.
//  strings: 0 category folder word, 1 resource name, 2 file name, 3 local
//  folder, 4 update date, 5 folder attribute, 6 name on the server, 7 status,
//  8 folder on the FTP server, 9 description, 10 applicability.
//  integers: 0 file length, 1 FTP server number, 2 resource level, 3 unused.
struct tagRESPARAM {
    static constexpr int kStringCount = 11;
    static constexpr int kNumberCount = 4;

    std::array<std::string, kStringCount> strings;
    std::array<int32_t, kNumberCount> numbers{};

    bool operator==(const tagRESPARAM&) const = default;
};
