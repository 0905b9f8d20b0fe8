/*
 * Probes the disk for a free file path, asks a storage for a free element name, and writes a
 * picture into an archive as a flagged JPEG block. Both name searches share one bound on their
 * tries. The file path is only tested, not created, so it stays free only until someone else takes
 * it.
 */
#include "document/StorageNameHelpers.h"

#include "document/CEnvParam.h"
#include "document/FileKindHelpers.h"
#include "platform/Archive.h"
#include "platform/Messages.h"
#include "platform/NamedStorage.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageWriter>

namespace {

// Enough for any real folder; a bound so that a full or hostile folder ends
// the search instead of looping for ever.
constexpr int kMaxUniqueTries = 1000000;

} // namespace

QString MakeUniqueFilePath(const QString& folder, const QString& name, bool registerFile)
{
    // The split is at the first dot, so a taken "a.b.jpg" is tried next as "a0.b.jpg".
    const qsizetype dot = name.indexOf('.');
    const QString base = dot < 0 ? name : name.left(dot);
    const QString extension = dot < 0 ? QString() : name.mid(dot + 1);
    QString dir = folder;
    if (!dir.endsWith('/'))
        dir += '/';

    QString candidate = dir + name;
    bool found = !QFileInfo::exists(candidate);
    for (int n = 0; !found && n < kMaxUniqueTries; ++n) {
        candidate = dir + base + QString::number(n) + '.' + extension;
        found = !QFileInfo::exists(candidate);
    }
    if (!found)
        return {};
    if (registerFile)
        Env().m_tempFiles.append(candidate);
    return candidate;
}

int StorageElementExists(const platform::NamedStorage& storage, std::string_view name)
{
    return storage.StreamExists(name) || storage.StorageExists(name) ? 1 : 0;
}

std::string MakeUniqueStorageName(const platform::NamedStorage& storage, const std::string& name)
{
    return storage.MakeUniqueName(name, kMaxUniqueTries);
}

int WriteFlaggedJpegBlob(const QImage& bitmap, platform::ArchiveWriter& ar)
{
    QByteArray format;
    if (FindImageEncoder("image/jpeg", &format) < 0)
        return 0;
    // Encoding into memory first gives the length that must precede the bytes, and a picture that
    // fails to encode leaves the archive untouched.
    QByteArray jpeg;
    {
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, format);
        if (!writer.write(bitmap))
            return 0;
    }
    try {
        ar.WriteI32(1);
        ar.WriteI32(int32_t(jpeg.size()));
        ar.WriteRaw(jpeg.constData(), jpeg.size());
    } catch (const platform::ArchiveError& e) {
        // The error ends here, so after this 0 part of the block may already be in the archive.
        platform::ShowMessage(QString::fromUtf8(e.isFileError() ? "文件读写错误!" : "文件格式错误!"));
        return 0;
    }
    return int(jpeg.size());
}
