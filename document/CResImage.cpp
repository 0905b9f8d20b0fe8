/*
 * Keeps one picture reference usable while its album is loaded and its pictures are embedded.
 * Loading accepts four record layouts; the older three can carry the picture itself, which goes
 * into the working storage under a name that later records find through the context's rename list.
 * For embedding, CollectImageFile gathers names and RenameImageFile then switches references to
 * their stream names. Library pictures skip both steps and go through RelocateLibraryImage.
 */
#include "document/CResImage.h"

#include "document/CEnvParam.h"
#include "document/CurrentWorkingStorage.h"
#include "document/FileKindHelpers.h"
#include "document/LibraryResourceFile.h"
#include "document/PhotoFailureNotice.h"
#include "document/StorageBlobs.h"
#include "document/StorageNameHelpers.h"
#include "document/TimeStampedName.h"
#include "platform/Gbk.h"
#include "platform/NamedStorage.h"

#include <QFileInfo>

#include <algorithm>

using platform::ArchiveError;
using platform::ArchiveReader;
using platform::ArchiveWriter;

VELMORA_IMPLEMENT_SERIAL(CResImage, 1, false)

namespace {

// Damage in a reference is marked in the work's context and the reader of
// the enclosing record goes on.
constexpr char kResourceFormatError[] = "资源格式错误!";

} // namespace

void CResImage::WriteRecord(ArchiveWriter& ar) const
{
    try {
        ar.WriteString("ver3");
        ar.WriteString(m_name);
        ar.WriteI32(m_number);
        ar.WriteI32(m_mode);
        ar.WriteI32(m_sourceKind);
    } catch (const ArchiveError& e) {
        ar.Context().MarkFailed(e, kResourceFormatError);
    }
}

// Fields read before the damage keep their new values and the rest stay as they were, so a failed
// record can leave a mixed reference.
void CResImage::ReadRecord(ArchiveReader& ar, int schema)
{
    try {
        ReadRecordChecked(ar, schema);
    } catch (const ArchiveError& e) {
        ar.Context().MarkFailed(e, kResourceFormatError);
    }
}

// The layout is chosen by the leading string, not by the schema number, which is ignored.
void CResImage::ReadRecordChecked(ArchiveReader& ar, int)
{
    const std::string tag = ar.ReadString();
    if (tag == "ver3") {
        m_name = ar.ReadString();
        m_number = ar.ReadI32();
        m_mode = ar.ReadI32();
        m_sourceKind = ar.ReadI32();
        return;
    }

    // Layouts without a source kind count as file references; only ver2 overwrites this below.
    m_sourceKind = kImageFromFile;
    int32_t embedded = 0;
    if (tag == "ver2") {
        m_name = ar.ReadString();
        m_number = ar.ReadI32();
        m_mode = ar.ReadI32();
        m_sourceKind = ar.ReadI32();
        embedded = ar.ReadI32();
    } else if (tag == "ver1") {
        m_name = ar.ReadString();
        m_number = ar.ReadI32();
        m_mode = ar.ReadI32();
        embedded = ar.ReadI32();
    } else {
        // The oldest records carry no tag: the text is the name, and the
        // picture itself always follows.
        m_name = tag;
        m_number = ar.ReadI32();
        m_mode = ar.ReadI32();
        embedded = 1;
    }

    if (m_name.empty() || m_mode == kLibraryMode || m_sourceKind == kImageFromResource)
        return;

    if (embedded) {
        platform::NamedStorage* storage = CurrentWorkingStorage();
        const std::string oldName = m_name;
        // Only a file reference needs a new stream name; any other kind that gets here is stored
        // under the name it has.
        if (m_sourceKind == kImageFromFile && storage)
            m_name = MakeTimeStampedStreamName(*storage);
        if (!CopyArchiveBlobToStream(m_name, storage, ar)) {
            // The reference keeps its old name and shows as missing.
            m_name = oldName;
            NotifyPhotoLoadFailure();
            return;
        }
        // Kept for later records that hold only the old name: if a.jpg became stream S here, a
        // record with a.jpg and embedded 0 finds S below. The record with the picture has to be
        // read first.
        ar.Context().AddImageRename(m_name, oldName);
    } else {
        const std::string renamed = ar.Context().FindImageRename(m_name);
        if (!renamed.empty())
            m_name = renamed;
    }
    m_sourceKind = kImageFromStorage;
}

void CResImage::Clear()
{
    m_name.clear();
    m_number = 3;
    m_sourceKind = kImageFromFile;
    m_mode = kLibraryMode;
}

void CResImage::CollectImageFile(std::vector<std::string>& names, std::vector<uint32_t>& kinds) const
{
    if (m_name.empty() || m_mode == kLibraryMode)
        return;
    // The first occurrence decides the kind. Both lists grow together, so equal indexes belong
    // together.
    if (std::find(names.begin(), names.end(), m_name) != names.end())
        return;
    names.push_back(m_name);
    kinds.push_back(static_cast<uint32_t>(m_sourceKind));
}

void CResImage::RenameImageFile(const std::vector<std::string>& oldNames, const std::vector<std::string>& newNames)
{
    if (m_name.empty() || m_mode == kLibraryMode)
        return;
    for (size_t i = 0; i < oldNames.size() && i < newNames.size(); ++i) {
        // An empty new name is passed over. Returning at the first match prevents chained renames:
        // with A to B and B to C, a reference to A ends as B.
        if (oldNames[i] == m_name && !newNames[i].empty()) {
            m_name = newNames[i];
            m_sourceKind = kImageFromStorage;
            return;
        }
    }
}

void CResImage::RelocateLibraryImage(std::vector<tagRESPARAM>& missing, const QString& programFolderPath)
{
    if (m_mode != kLibraryMode || m_name.empty())
        return;
    // Names are compared in their stored form (GBK, backslashes).
    const std::string programFolder = platform::LocalPathToStored(programFolderPath);
    std::string fullPath;
    // An empty folder is excluded because find would report it in every name.
    if (!programFolder.empty() && m_name.find(programFolder) != std::string::npos) {
        fullPath = m_name;
        // The part after the folder; a name that merely contains the folder
        // text somewhere keeps as many trailing bytes.
        const size_t keep = m_name.size() > programFolder.size() ? m_name.size() - programFolder.size() : 0;
        m_name = m_name.substr(m_name.size() - keep);
    } else {
        // Joined without a separator, so the backslash has to come from one of the two parts.
        fullPath = programFolder + m_name;
    }
    if (QFileInfo::exists(FindLibraryFile(programFolderPath, platform::StoredPathToLocal(fullPath))))
        return;

    tagRESPARAM record;
    record.strings[0] = GetResourceKindName(m_number);
    record.strings[2] = GetFileNameFromPath(fullPath);
    const size_t slash = fullPath.rfind('\\');
    record.strings[3] = GetFileNameFromPath(slash == std::string::npos ? std::string() : fullPath.substr(0, slash));
    if (!FindResourceRecord(missing, record))
        missing.push_back(record);
}

// Copies the same four fields that operator== compares; a new field belongs in both.
void CopyResImage(const CResImage& from, CResImage& to)
{
    to.m_name = from.m_name;
    to.m_number = from.m_number;
    to.m_sourceKind = from.m_sourceKind;
    to.m_mode = from.m_mode;
}
