#pragma once

#include <string_view>

// A test seam for crash safety: the steps of a multi-step change on disk
// (autosave, recovery scan) name themselves here, and a test kills its
// process at each of them to show that the next start still finds a whole
// album. Without a hook this does nothing.
namespace platform {

using CrashPointHook = void (*)(std::string_view step);

void SetCrashPointHook(CrashPointHook hook);
void CrashPoint(std::string_view step);

} // namespace platform
