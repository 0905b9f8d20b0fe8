/*
 * Bounds how deep groups may nest while they are read, and measures the nesting of an element
 * already in memory.
 */
#include "elements/shapes/GroupNesting.h"

#include "elements/shapes/CBlockImage.h"
#include "elements/shapes/CBlockRImage.h"
#include "elements/shapes/CShapeBlock.h"
#include "elements/shapes/CShapeElement.h"
#include "platform/ArchiveError.h"

#include <algorithm>

namespace {
thread_local int t_depth = 0;
} // namespace

GroupNestingGuard::GroupNestingGuard()
{
    // Checked before counting: a constructor that throws gets no destructor call, so an earlier
    // increment would never be undone.
    if (t_depth >= kMaxGroupNesting)
        throw platform::ArchiveError(platform::ArchiveCause::BadFormat, "groups nested too deep");
    ++t_depth;
}

GroupNestingGuard::~GroupNestingGuard()
{
    --t_depth;
}

int GroupNestingOf(const CRendImage& element)
{
    // Starting at -1 makes a plain element return 0. An empty group returns 1, and a group holding
    // an empty group returns 2.
    int inner = -1;
    if (const auto* group = dynamic_cast<const CBlockImage*>(&element)) {
        inner = 0;
        for (const auto& member : group->m_members)
            if (member && member->m_element)
                inner = std::max(inner, GroupNestingOf(*member->m_element));
    } else if (const auto* block = dynamic_cast<const CShapeBlock*>(&element)) {
        inner = 0;
        for (const auto& member : block->m_members)
            if (member && member->m_element)
                inner = std::max(inner, GroupNestingOf(*member->m_element));
    }
    return inner + 1;
}
