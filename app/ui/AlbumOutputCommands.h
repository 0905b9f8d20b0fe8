#pragma once

#include <QString>

#include <functional>

class CFolvexView;

// The main view's album output commands: 32820 exports the album as a
// self-viewing file or as page pictures, 32821 imports a self-viewing file
// into a new album.
class AlbumOutputCommands {
public:
    explicit AlbumOutputCommands(CFolvexView& view);

    void OnToViewerFile();
    void OnImportViewerFile();

    // Asks for the file to write (save) or to read; empty for Cancel.
    using AskPath = std::function<QString(bool save, const QString& filter)>;
    void SetAskPath(AskPath ask) { m_askPath = std::move(ask); }

private:
    CFolvexView& m_view;
    AskPath m_askPath;
};
