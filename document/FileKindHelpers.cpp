/*
 * Classifies library files by extension and kind, reads the head of a page template, cuts names
 * out of stored paths and looks up image encoders and resource records. The functions share no
 * state and don't call each other. A failed lookup is told by the result (an empty string, -1 or
 * false), and archive errors are caught here.
 */
#include "document/FileKindHelpers.h"

#include "platform/Archive.h"
#include "platform/Gbk.h"

#include <QFile>
#include <QImageWriter>

#include <algorithm>

namespace {

std::string asciiLower(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return text;
}

bool isPictureKind(int kind)
{
    return kind == 1 || kind == 2 || kind == 3 || kind == 4 || kind == 8;
}

} // namespace

std::string GetResourceFileExtension(const std::string& path, int kind)
{
    // "." never occurs as the second byte of a GBK character.
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos)
        return {};
    const std::string ext = asciiLower(path.substr(dot));
    // The text from the last dot is compared whole, so a dot in a folder name matches nothing:
    // "a.b\file" gives ".b\file" and thus an empty result.
    static const char* const kPictureExtensions[] = {".bmp", ".jpg", ".jpeg", ".pcx", ".png",
                                                     ".tif", ".gif", ".ico",  ".tile", ".wmf"};
    const bool picture = std::any_of(std::begin(kPictureExtensions), std::end(kPictureExtensions),
                                     [&](const char* e) { return ext == e; });
    if ((picture && isPictureKind(kind)) || (ext == ".pmf" && kind == 9) || (ext == ".mbk" && kind == 6) ||
        (ext == ".blk" && (kind == 1 || kind == 2)))
        return ext;
    return {};
}

TemplateFileHead ReadTemplateFileHeader(const QString& path)
{
    TemplateFileHead head;
    const qsizetype dot = path.lastIndexOf('.');
    if (dot < 0 || path.mid(dot).toLower() != QLatin1String(".mbk"))
        return head;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return head;
    try {
        platform::ArchiveReader ar(file);
        head.pageKind = ar.ReadI32();
        head.pageWidth = ar.ReadFloat();
        head.pageHeight = ar.ReadFloat();
        head.version = ar.ReadString();
        head.albumTypeName = ar.ReadString();
    } catch (const platform::ArchiveError&) {
        // The reader may have stored a page kind before it threw, so the kind is set back to -1,
        // which is what marks the head as unusable.
        head.pageKind = -1;
        head.version.clear();
    }
    return head;
}

std::string GetFileNameFromPath(const std::string& path)
{
    // A backslash byte can be the second byte of a GBK character: walk by
    // characters.
    size_t start = 0;
    // A lead byte takes the byte after it along, so a 0x5C there is not taken for a separator. A
    // lead byte at the very end has no partner and is passed over alone.
    for (size_t i = 0; i < path.size(); ++i) {
        if (platform::IsGbkLeadByte(static_cast<unsigned char>(path[i])) && i + 1 < path.size())
            ++i;
        else if (path[i] == '\\')
            start = i + 1;
    }
    return path.substr(start);
}

std::string StripFileExtension(const std::string& name)
{
    // Cuts at the first dot, so "a.b.jpg" gives "a". Without a dot, find returns npos and substr
    // keeps the whole name.
    return name.substr(0, name.find('.'));
}

int FindImageEncoder(const QByteArray& mimeType, QByteArray* format)
{
    const QList<QByteArray> types = QImageWriter::supportedMimeTypes();
    const qsizetype index = types.indexOf(mimeType);
    if (index < 0)
        return -1;
    const QList<QByteArray> formats = QImageWriter::imageFormatsForMimeType(mimeType);
    if (formats.isEmpty())
        return -1;
    if (format)
        *format = formats.first();
    // The index counts positions in Qt's list of supported MIME types, so it depends on the image
    // plugins installed.
    return int(index);
}

std::string GetResourceKindName(int kind)
{
    switch (kind) {
    case 2:
        return "illus";
    case 3:
        return "mask";
    case 4:
        return "background";
    case 6:
        return "template";
    case 8:
        return "boundary";
    case 9:
        return "ptemplate";
    default:
        return {};
    }
}

bool FindResourceRecord(const std::vector<tagRESPARAM>& list, const tagRESPARAM& record)
{
    return std::any_of(list.begin(), list.end(), [&](const tagRESPARAM& r) {
        return r.strings[2] == record.strings[2] && r.strings[3] == record.strings[3] &&
               r.strings[0] == record.strings[0];
    });
}
