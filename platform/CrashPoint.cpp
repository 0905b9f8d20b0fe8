/*
 * Holds one process-wide hook in an atomic pointer and calls it with each step's name.
 */
#include "platform/CrashPoint.h"

#include <atomic>

namespace platform {

namespace {
std::atomic<CrashPointHook> g_hook{nullptr};
} // namespace

void SetCrashPointHook(CrashPointHook hook) { g_hook = hook; }

void CrashPoint(std::string_view step)
{
    if (CrashPointHook hook = g_hook.load())
        hook(step);
}

} // namespace platform
