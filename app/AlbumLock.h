#pragma once

#include <QString>

#include <memory>

class QLockFile;

// The mark that an album file is open in this running copy of the program,
// so that a second copy does not open it too (both would autosave and save
// over each other). A lock file in the private temporary folder, named after
// the album's absolute path; a copy that died leaves a lock the next one
// takes over.
class AlbumLock {
public:
    AlbumLock();
    ~AlbumLock();
    AlbumLock(AlbumLock&&) noexcept;
    AlbumLock& operator=(AlbumLock&&) noexcept;

    // Takes the album's lock; false when another running copy holds it.
    [[nodiscard]] bool Take(const QString& albumPath);
    void Release();
    [[nodiscard]] bool Held() const { return m_lock != nullptr; }
    // Whether this lock is the album's.
    [[nodiscard]] bool Holds(const QString& albumPath) const;

    static QString LockFilePath(const QString& albumPath);

private:
    std::unique_ptr<QLockFile> m_lock;
    QString m_album;
};
