/*
 * Reads a page-template file into a PageTemplate and finds the sample album beside one.
 * ReadPageTemplate opens the file twice: a first pass looks only for the version text, which
 * selects the layout, and a second reads the whole body in that layout. The newest form also
 * brings embedded pictures, whose references are renamed to the streams made for them. If the body
 * proves damaged, those streams and the half-read result are dropped.
 */
#include "library/PageTemplateFile.h"
#include "library/TemplateReading.h"

#include "document/CEnvParam.h"
#include "document/CModelArea.h"
#include "document/CRendImage.h"
#include "document/LegacyElementConversion.h"
#include "document/tagRESPARAM.h"
#include "platform/Archive.h"
#include "platform/ArchiveError.h"
#include "platform/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace {

// One value for each body layout, not for each version: 2.1 and 2.2 share V21.
enum class Form { Unversioned, V10, V20, V21, V23, V3 };

Form FormOf(const std::string& version)
{
    // Version 1.0 is matched anywhere in the text, the others exactly. Any other text, including
    // the empty one from a failed probe, gives Unversioned.
    if (version.find("Version 1.0") != std::string::npos)
        return Form::V10;
    if (version == "Version 2.0")
        return Form::V20;
    if (version == "Version 2.1" || version == "Version 2.2")
        return Form::V21;
    if (version == "Version 2.3")
        return Form::V23;
    if (version == PageTemplate::kCurrentVersion)
        return Form::V3;
    return Form::Unversioned;
}

// The version text after the head, or empty when what follows is no text
// (the unversioned form starts with the slot count there).
std::string ProbeVersion(QFile& file)
{
    // Skips the three head fields. In the unversioned form the bytes that follow are no string,
    // and the reader's error is taken as "no version", not as damage.
    try {
        platform::ArchiveReader ar(file);
        ar.ReadI32();
        ar.ReadFloat();
        ar.ReadFloat();
        return ar.ReadString();
    } catch (const platform::ArchiveError&) {
        return {};
    }
}

// Old templates kept the page colour as 0x00RRGGBB; the page style holds a
// colour reference (0x00BBGGRR).
uint32_t SwapRedBlue(uint32_t colour)
{
    // Example: 0x00112233 becomes 0x00332211. Green stays in place and the top byte is cleared.
    return ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
}

// The fields have no names in the file, so the order of the reads is the format: each value must
// be read even when it is not kept, or all that follows shifts.
void ReadBody(platform::ArchiveReader& ar, Form form, PageTemplate& t)
{
    CCanvasUndo& page = *t.content;
    t.pageKind = ar.ReadI32();
    t.pageWidth = ar.ReadFloat();
    t.pageHeight = ar.ReadFloat();
    // The page size later becomes a divisor when the template is fitted, so NaN and infinity are
    // rejected here as a bad format.
    if (!std::isfinite(t.pageWidth) || !std::isfinite(t.pageHeight))
        throw platform::ArchiveError(platform::ArchiveCause::BadFormat, "page size not finite");
    if (form != Form::Unversioned) {
        t.version = ar.ReadString();
        t.albumTypeName = ar.ReadString();
        // Set before any slot, element or picture record is read.
        ar.SetDataVersion(t.version);
    }
    if (form == Form::V20 || form == Form::V21) {
        ar.ReadString();
        t.hasBackgroundColour = true;
        t.backgroundColour = SwapRedBlue(ar.ReadU32());
    }
    if (form == Form::V21 || form == Form::V23 || form == Form::V3) {
        t.hasCrossPageEditing = true;
        page.m_crossPageEditing = ar.ReadI32();
    }
    if (form == Form::V23 || form == Form::V3) {
        t.hasBasePicture = true;
        page.m_basePictureLayout = ar.ReadI32();
        // These records have no class tag, so the schema is passed in by the caller.
        page.m_basePicture.ReadRecordChecked(ar, CResImage::kClassInfo.schema);
        page.m_pageStyle.ReadRecordChecked(ar, CFontstyle::kClassInfo.schema);
    }
    page.m_templateSlots = ar.ReadOwnedArray<CModelArea>();
    std::erase_if(page.m_templateSlots, [](const auto& s) { return !s; });
    ar.ReadI32();
    page.m_elements = ar.ReadOwnedArray<CRendImage>();
    ConvertLegacyElements(page.m_elements);
    // Nulls go before the draw order is built, so its indexes run without gaps: five entries with
    // one null give 0 to 3.
    std::erase_if(page.m_elements, [](const auto& e) { return !e; });
    page.m_drawOrder.clear();
    for (size_t i = 0; i < page.m_elements.size(); ++i)
        page.m_drawOrder.push_back(static_cast<uint32_t>(i));
    if (form != Form::Unversioned) {
        t.hasBackgrounds = true;
        auto backgrounds = ar.ReadOwnedArray<CRendImage>();
        // Nulls are kept here because the position tells the first background from the second.
        // Entries beyond the page's array are ignored.
        for (size_t i = 0; i < backgrounds.size() && i < page.m_backgrounds.size(); ++i)
            page.m_backgrounds[i] = std::move(backgrounds[i]);
    }
}

} // namespace

TemplateReadStatus ReadPageTemplate(const QString& path, platform::NamedStorage* storage, PageTemplate& out,
                                    QString* message)
{
    out = PageTemplate{};
    Form form = Form::Unversioned;
    {
        // The probe has its own file object, closed at the end of this block, so the full read
        // starts again from the head.
        QFile file;
        if (!platform::OpenRegularFile(file, path))
            return TemplateReadStatus::NotOpened;
        form = FormOf(ProbeVersion(file));
    }
    // Declared outside the reading function so that the streams already made are still known if
    // reading breaks off midway.
    std::vector<std::string> made;
    const LibraryFileRead read = ReadLibraryFile(path, [&](platform::ArchiveReader& ar) {
        ReadBody(ar, form, out);
        if (form != Form::V3)
            return;
        std::vector<std::string> oldNames, newNames;
        ReadEmbeddedPictures(ar, storage, oldNames, newNames, made);
        // Only possible now: the slots, elements and backgrounds holding the old names were read
        // before the picture list.
        RenameUsedFiles(*out.content, oldNames, newNames);
    });
    if (!read.opened)
        return TemplateReadStatus::NotOpened;
    if (read.Ok()) {
        // Library pictures are found under this installation's folder.
        std::vector<tagRESPARAM> missing;
        RebasePaths(*out.content, missing, Env().m_programFolder);
        return TemplateReadStatus::Read;
    }
    DropStreams(storage, made);
    // The caller gets an empty template and not a partly filled one.
    out = PageTemplate{};
    if (message)
        *message = TemplateDamageMessage(read.cause);
    return TemplateReadStatus::Damaged;
}

QString FindSampleAlbum(const QString& templatePath, int category)
{
    if (category != kWholeTemplateCategory)
        return {};
    const QDir folder = QFileInfo(templatePath).dir();
    // Tried in this order, so "sample.vlm" wins when both exist. A folder of that name does not
    // count.
    for (const char* name : {"sample.vlm", "sample.txt"}) {
        const QString sample = folder.filePath(QString::fromLatin1(name));
        if (QFileInfo(sample).isFile())
            return sample;
    }
    return {};
}
