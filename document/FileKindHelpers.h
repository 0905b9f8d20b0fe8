#pragma once

#include "document/tagRESPARAM.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

// File kinds of library resources, names inside stored paths, and the head
// of a page-template file. Names and stored paths are GBK bytes with "\\".

// Resource kinds of the library (folder words in GetResourceKindName).
enum ResourceKind : int {
    ResourceIllustration = 2,
    ResourceMask = 3,
    ResourceBackground = 4,
    ResourcePageTemplate = 6,
    ResourceFrame = 8,
    ResourcePictureTemplate = 9,
};

// The lower-case extension with its dot when it suits the resource kind
// (pictures for kinds 1, 2, 3, 4, 8; ".pmf" for 9; ".mbk" for 6; ".blk" for
// 1 and 2), else an empty string.
std::string GetResourceFileExtension(const std::string& path, int kind);

// The head of a page-template file (".mbk").
struct TemplateFileHead {
    std::string albumTypeName;
    std::string version;
    int32_t pageKind = -1;
    float pageWidth = 0.0f;
    float pageHeight = 0.0f;
};
// Reads only the head; page kind -1 when the path is no ".mbk" file or the
// head is damaged (then the version is empty, the rest as far as read).
TemplateFileHead ReadTemplateFileHeader(const QString& path);

// The text after the last "\\" (never inside a double-byte character).
std::string GetFileNameFromPath(const std::string& path);
// The text before the first ".".
std::string StripFileExtension(const std::string& name);

// Index of the first image writer whose MIME type is exactly mimeType, with
// its format name in *format; -1 when there is none.
int FindImageEncoder(const QByteArray& mimeType, QByteArray* format);

// The library's folder word of a resource kind; empty for other kinds.
std::string GetResourceKindName(int kind);
// Whether the list holds a record with the same file name, folder name and
// category (strings 2, 3, 0), compared exactly.
[[nodiscard]] bool FindResourceRecord(const std::vector<tagRESPARAM>& list, const tagRESPARAM& record);
