/*
 * Resolves the working storage in two levels: a process-wide atomic pointer that the document
 * sets, and a per-thread override that hides it on the thread that set it.
 */
#include "document/CurrentWorkingStorage.h"

#include "document/ImageLoader.h"

#include <atomic>

namespace {
std::atomic<platform::NamedStorage*> g_documentStorage{nullptr};
thread_local platform::NamedStorage* t_override = nullptr;
// Kept apart from the pointer, so that an override with a null storage still hides the document's.
thread_local bool t_overrideSet = false;
} // namespace

platform::NamedStorage* CurrentWorkingStorage()
{
    return t_overrideSet ? t_override : g_documentStorage.load();
}

void SetDocumentWorkingStorage(platform::NamedStorage* storage)
{
    InstallTextureLoader();
    g_documentStorage = storage;
}

ScopedWorkingStorage::ScopedWorkingStorage(platform::NamedStorage* storage)
    : m_previous(t_override), m_previousSet(t_overrideSet)
{
    InstallTextureLoader();
    t_override = storage;
    t_overrideSet = true;
}

ScopedWorkingStorage::~ScopedWorkingStorage()
{
    t_override = m_previous;
    t_overrideSet = m_previousSet;
}
