#pragma once

#include <array>
#include <cstdint>
#include <string>

// One network template (TEMPLATE): six GBK strings and three integers.
//  strings: 0 album type name, 1 template name, 2 sample album address,
//  3 icon address, 4 preview picture folder, 5 note.
//  integers: 6 download mode (non-zero FTP, 0 HTTP), 7 template set,
//  8 a further count, always 0 from the reader.
struct tagTEMPLATEINFO {
    static constexpr int kStringCount = 6;

    std::array<std::string, kStringCount> strings;
    int32_t downloadMode = 0;
    int32_t templateSet = 0;
    int32_t count = 0;

    bool operator==(const tagTEMPLATEINFO&) const = default;
};
