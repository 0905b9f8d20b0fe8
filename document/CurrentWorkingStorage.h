#pragma once

namespace platform {
class NamedStorage;
}

// The working storage that picture references read into and load from: the
// current document's, or, on a thread that reads an album into a fresh
// storage, that one (ScopedWorkingStorage). Not owned.
platform::NamedStorage* CurrentWorkingStorage();

// Set by the document when its working storage changes.
void SetDocumentWorkingStorage(platform::NamedStorage* storage);

// For the life of this object, CurrentWorkingStorage() on this thread is the
// given storage (an album reader filling a fresh storage on its worker).
class ScopedWorkingStorage {
public:
    explicit ScopedWorkingStorage(platform::NamedStorage* storage);
    ~ScopedWorkingStorage();
    ScopedWorkingStorage(const ScopedWorkingStorage&) = delete;
    ScopedWorkingStorage& operator=(const ScopedWorkingStorage&) = delete;

private:
    platform::NamedStorage* m_previous;
    bool m_previousSet;
};
