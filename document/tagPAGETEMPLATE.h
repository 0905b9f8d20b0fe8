#pragma once

#include <string>

// The left and right page-template (or picture) file of one page slot, in
// their stored form (GBK, backslashes).
struct tagPAGETEMPLATE {
    std::string left;
    std::string right;

    bool operator==(const tagPAGETEMPLATE&) const = default;
};
