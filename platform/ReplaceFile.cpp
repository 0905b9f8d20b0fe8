#include "platform/ReplaceFile.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

bool ReplaceFileContents(const QString& path, const QByteArray& bytes, bool flush)
{
    const QByteArray target = QFile::encodeName(path);
    if (target.isEmpty())
        return false;
    // A sibling of a name of our own, made with open(): the thread checker
    // sees a file made that way (it does not see mkstemp's).
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray temp;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temp = target + '.';
        for (int i = 0; i < 6; ++i)
            temp += kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters - 1))];
        fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;
    bool ok = true;
    for (qsizetype done = 0; ok && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        done += n > 0 ? n : 0;
    }
    ok = ok && (!flush || ::fdatasync(fd) == 0);
    ok = ::close(fd) == 0 && ok;
    if (ok && !flush) {
        // Some file systems flush a file renamed over another; contents
        // meant to stay unflushed are exchanged with an old file instead,
        // which then goes. Where there is no old file (or something else
        // is there) or no exchange, a rename.
        struct stat old {};
        if (::lstat(target.constData(), &old) == 0 && S_ISREG(old.st_mode) &&
            ::renameat2(AT_FDCWD, temp.constData(), AT_FDCWD, target.constData(), RENAME_EXCHANGE) == 0) {
            ::unlink(temp.constData());
            return true;
        }
    }
    ok = ok && ::rename(temp.constData(), target.constData()) == 0;
    if (!ok)
        ::unlink(temp.constData());
    return ok;
}

} // namespace platform
