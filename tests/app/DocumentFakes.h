/*
 * Scripted replacements for the dialogs and album choosers that document commands ask for, so
 * those commands can run without windows. A test sets the paths, result flags and chooser answer
 * first, runs a command, then reads the counters and the offered names. The chooser and the
 * gallery share one routine that gives the document its new album.
 */
#pragma once

#include "document/CAlbumData.h"
#include "document/CEnvParam.h"
#include "document/CFolvexDoc.h"
#include "document/CFontstyle.h"
#include "document/LibraryServices.h"
#include "platform/Messages.h"
#include "app/DocumentCommands.h"

#include <QStringList>

#include <memory>

// Stand-ins for the windows of the album commands and the album type chooser.
namespace shelltest {

class FakeDialogs : public DocumentDialogs {
public:
    QString savePath, openPath;
    QStringList offeredNames;
    int openAsked = 0;
    bool propertiesOk = false;
    bool fillOk = true;

    QString GetSavePath(const QString& initialName) override
    {
        offeredNames << initialName;
        return savePath;
    }
    QString GetOpenPath() override
    {
        ++openAsked;
        return openPath;
    }
    // The first property is overwritten even when the answer is false, so a caller that keeps the
    // array after a refusal shows up.
    bool EditProperties(std::array<std::string, 7>& properties) override
    {
        properties[0] = "edited";
        return propertiesOk;
    }
    bool EditAlbumInformation(CAlbumData&) override { return false; }
    void EditAlbumTypes() override {}
    // The style colour and the changed flag are written to the shared environment before the
    // answer, so they stay set even when fillOk is false.
    bool RunFillMode() override
    {
        Env().m_pCurrentStyle->m_fillColor = 0x123456;
        Env().m_styleChanged = 1;
        return fillOk;
    }
};

// The album type chooser: a blank album of 10 pages, or Cancel.
class FakeLibrary : public LibraryServices {
public:
    int chooserRuns = 0, galleryRuns = 0;
    int answer = platform::IDOK;

    bool LoadAlbumTypes(std::vector<tagALBUMTYPE>&, const QString&) override { return false; }
    void FillDefaultAlbumTypes(std::vector<tagALBUMTYPE>&) override {}
    int RunAlbumTypeChooser(CFolvexDoc& doc) override
    {
        ++chooserRuns;
        return build(doc);
    }
    int RunTemplateGallery(CFolvexDoc& doc) override
    {
        ++galleryRuns;
        return build(doc);
    }
    int RunResourceDownload(const std::vector<tagRESPARAM>&) override { return platform::IDCANCEL; }

private:
    int build(CFolvexDoc& doc)
    {
        // An answer other than IDOK returns before the document is touched, leaving its album,
        // state and title as they were.
        if (answer != platform::IDOK)
            return answer;
        auto album = std::make_unique<CAlbumData>();
        album->SetPageCount(10);
        album->ResetPages();
        doc.SetAlbum(std::move(album));
        doc.m_state = CFolvexDoc::StateNewAlbum;
        doc.SetTitle(QStringLiteral("无标题"));
        return platform::IDOK;
    }
};

} // namespace shelltest
