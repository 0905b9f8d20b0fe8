#pragma once

class CRendImage;

// Picture groups and shape groups hold elements that may be groups again.
// Reading, drawing, copying and writing recurse once per level, so a crafted
// file nesting them thousands deep would overflow the stack: no group is
// read or made deeper than this, far beyond what a user builds.
inline constexpr int kMaxGroupNesting = 64;

// Counts the group levels being read on this thread; the one past the bound
// throws a format error (the file's reader says "文件格式错误!").
class GroupNestingGuard {
public:
    GroupNestingGuard();
    ~GroupNestingGuard();
    GroupNestingGuard(const GroupNestingGuard&) = delete;
    GroupNestingGuard& operator=(const GroupNestingGuard&) = delete;
};

// Levels of groups in the element: 0 for one that is no group.
int GroupNestingOf(const CRendImage& element);
