/*
 * Answers requests for drawn pictures from memory, from a file read at the first request, or by
 * calling the caller's draw function. Get records what is asked for until SaveStartPictures ends
 * the recording and writes the recorded pictures together with those read from the file. One mutex
 * guards the maps and flags, while drawing and writing happen outside it. The file is used only
 * when its fingerprint equals this run's, and an empty fingerprint or path turns the cache into a
 * plain call to draw.
 */
#include "platform/DrawnPictureCache.h"

#include "platform/AppPaths.h"
#include "platform/SaveFile.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSaveFile>
#include <QScreen>

#include <fontconfig/fontconfig.h>

#include <cstring>

namespace {

constexpr quint32 kMagic = 0x56445043; // "VDPC"
constexpr quint32 kVersion = 1;
constexpr qsizetype kMostPictures = 4096;
// In pixels, for either side. Get and readPicture apply the same limit, so a recorded picture is
// never refused for its size when read back.
constexpr int kLargestEdge = 512;

void addFile(QCryptographicHash& hash, const QString& path)
{
    const QFileInfo info(path);
    hash.addData(path.toUtf8());
    // A missing file counts as size -1 and time 0, so its appearing later changes the hash, even
    // if it is empty.
    hash.addData(QByteArray::number(info.exists() ? info.size() : -1));
    hash.addData(QByteArray::number(info.exists() ? info.lastModified().toMSecsSinceEpoch() : 0));
    hash.addData("\n");
}

void addFiles(QCryptographicHash& hash, FcStrList* list)
{
    if (!list)
        return;
    while (const FcChar8* name = FcStrListNext(list))
        addFile(hash, QFile::decodeName(reinterpret_cast<const char*>(name)));
    // Frees the list and the names in it, so each name has to be hashed before this.
    FcStrListDone(list);
}

// Qt takes antialiasing, hinting and subpixel order from the X display's
// resources on these desktops.
bool desktopSettingsDecideFonts()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    // Being set is enough, even to an empty value.
    if (qEnvironmentVariableIsSet("GNOME_DESKTOP_SESSION_ID"))
        return true;
    for (const char* variable : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION"}) {
        // Upper case and a substring search, because the variable may hold a list: "ubuntu:GNOME"
        // matches GNOME.
        const QString desktop = qEnvironmentVariable(variable).toUpper();
        for (const char* reader : {"GNOME", "UNITY", "XFCE"}) {
            if (desktop.contains(QLatin1String(reader)))
                return true;
        }
    }
    return false;
}

bool readPicture(QDataStream& in, QString& key, QImage& picture)
{
    qint32 format = 0, width = 0, height = 0;
    QByteArray bits;
    in >> key >> format >> width >> height >> bits;
    // Checked before the image is allocated, so damaged sizes cannot ask for a huge one.
    if (in.status() != QDataStream::Ok || width < 1 || height < 1 || width > kLargestEdge || height > kLargestEdge)
        return false;
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
        format != QImage::Format_ARGB32_Premultiplied)
        return false;
    picture = QImage(width, height, QImage::Format(format));
    // The byte count must match exactly, as the copy below relies on it: 100 x 20 pixels at 4
    // bytes each need 8000.
    if (picture.isNull() || bits.size() != picture.sizeInBytes())
        return false;
    std::memcpy(picture.bits(), bits.constData(), size_t(bits.size()));
    return true;
}

} // namespace

DrawnPictureCache& DrawnPictureCache::Instance()
{
    // The fingerprint is taken once, at the first call. If that comes before the QGuiApplication
    // exists, it is empty and nothing is cached for the whole run.
    static DrawnPictureCache cache = [] {
        const QByteArray fingerprint = Fingerprint();
        const QString folder = fingerprint.isEmpty() ? QString() : platform::paths::PrivateCacheDir();
        return DrawnPictureCache(folder.isEmpty() ? QString() : folder + QStringLiteral("/drawn-pictures"),
                                 fingerprint);
    }();
    return cache;
}

DrawnPictureCache::DrawnPictureCache(QString file, QByteArray fingerprint)
    : m_file(std::move(file)), m_fingerprint(std::move(fingerprint))
{
}

QByteArray DrawnPictureCache::Fingerprint()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()) || desktopSettingsDecideFonts())
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    addFile(hash, QCoreApplication::applicationFilePath());
    hash.addData(qVersion());
    hash.addData(QGuiApplication::platformName().toUtf8());
    // A scaled screen turns hinting off in every font engine.
    for (const QScreen* screen : QGuiApplication::screens())
        hash.addData(QByteArray::number(screen->devicePixelRatio()));
    hash.addData(QByteArray::number(FcGetVersion()));
    // The files fontconfig was set up from and the folders it found fonts
    // in: a font added, removed or replaced changes its folder's time.
    FcConfig* config = FcConfigGetCurrent();
    // These lists come in fontconfig's order, which the hash depends on as well.
    addFiles(hash, FcConfigGetConfigFiles(config));
    addFiles(hash, FcConfigGetFontDirs(config));
    return hash.result();
}

// Called by Get with m_lock held. Pictures gather in a local map that replaces m_kept only after
// the last one read well, so a damaged file leaves m_kept empty, not half filled.
void DrawnPictureCache::load()
{
    // Set before reading, so a missing or refused file is not tried again at each request.
    m_loaded = true;
    QFile file(m_file);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QDataStream in(file.readAll());
    in.setVersion(QDataStream::Qt_6_4);
    quint32 magic = 0, version = 0, count = 0;
    QByteArray fingerprint;
    in >> magic >> version >> fingerprint >> count;
    if (in.status() != QDataStream::Ok || magic != kMagic || version != kVersion || fingerprint != m_fingerprint ||
        count > kMostPictures)
        return;
    QHash<QString, QImage> kept;
    for (quint32 i = 0; i < count; ++i) {
        QString key;
        QImage picture;
        if (!readPicture(in, key, picture))
            return;
        kept.insert(key, picture);
    }
    // Bytes left over after the last picture also make the file count as damaged.
    if (in.atEnd())
        m_kept = std::move(kept);
}

QImage DrawnPictureCache::Get(const QString& key, const std::function<QImage()>& draw)
{
    if (m_file.isEmpty() || m_fingerprint.isEmpty())
        return draw();
    {
        std::lock_guard lock(m_lock);
        if (!m_loaded)
            load();
        if (const auto it = m_kept.constFind(key); it != m_kept.constEnd()) {
            // A hit is recorded without setting m_changed: the file has this picture already, and
            // a start with hits alone writes nothing.
            if (m_recording)
                m_start.insert(key, *it);
            return *it;
        }
    }
    // Drawn unlocked: pictures may be drawn on several threads at once.
    const QImage picture = draw();
    // The lock was free while drawing, so SaveStartPictures may have ended the recording
    // meanwhile, and another thread may have drawn the same key; the later insert then replaces
    // the earlier.
    std::lock_guard lock(m_lock);
    if (m_recording && !picture.isNull() && picture.width() <= kLargestEdge && picture.height() <= kLargestEdge) {
        m_start.insert(key, picture);
        m_changed = true;
    }
    return picture;
}

bool DrawnPictureCache::SaveStartPictures()
{
    QHash<QString, QImage> pictures;
    {
        std::lock_guard lock(m_lock);
        // Ends the recording for good, even when nothing needs to be written.
        m_recording = false;
        if (!m_changed)
            return false;
        m_changed = false;
        // The maps are copied under the lock so that the slow encoding and writing hold up no call
        // to Get.
        pictures = m_kept;
        for (auto it = m_start.cbegin(); it != m_start.cend(); ++it)
            pictures.insert(it.key(), it.value());
        m_start.clear();
    }
    // load refuses a larger count, so such a file would be of no use.
    if (pictures.size() > kMostPictures)
        return false;
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
    out << kMagic << kVersion << m_fingerprint << quint32(pictures.size());
    // In the keys' order: the same pictures make the same file.
    QStringList keys = pictures.keys();
    keys.sort();
    for (const QString& key : keys) {
        QImage picture = pictures.value(key);
        // readPicture takes only these three formats. Each has 4 bytes per pixel, so rows carry no
        // padding and width x height x 4 is the whole size.
        if (picture.format() != QImage::Format_RGB32 && picture.format() != QImage::Format_ARGB32 &&
            picture.format() != QImage::Format_ARGB32_Premultiplied)
            picture = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // The order and integer widths must match what readPicture reads; a change to either calls
        // for a new kVersion.
        out << key << qint32(picture.format()) << qint32(picture.width()) << qint32(picture.height())
            << QByteArray(reinterpret_cast<const char*>(picture.constBits()), picture.sizeInBytes());
    }
    // QSaveFile writes to a temporary file, so a return before the commit leaves the previous file
    // as it was.
    QSaveFile file(m_file);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    return platform::CommitSaveFile(file);
}
