/*
 * Edits the environment's colour array and its count in place.
 */
#include "document/RecentColors.h"

#include "document/CEnvParam.h"

#include <algorithm>

bool PushRecentColor(CEnvParam& env, COLORREF colour, bool onlyNew)
{
    auto& recent = env.m_recentColors;
    int& count = env.m_recentColorCount;
    // Used as an index below, so a count of -3 becomes 0.
    count = std::clamp(count, 0, CEnvParam::kRecentColorCount);
    if (onlyNew && std::find(recent.begin(), recent.begin() + count, colour) != recent.begin() + count)
        return false;
    if (count < CEnvParam::kRecentColorCount) {
        recent[std::size_t(count++)] = colour;
        return true;
    }
    // Brings the oldest to the end, to be overwritten.
    std::rotate(recent.begin(), recent.begin() + 1, recent.end());
    recent.back() = colour;
    return true;
}
