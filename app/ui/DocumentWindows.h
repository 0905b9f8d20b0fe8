#pragma once

#include "app/DocumentCommands.h"

class QWidget;

// The windows of the album commands: file dialogs, the document properties
// dialog, the album information dialog and the album type editor.
class DocumentWindows : public DocumentDialogs {
public:
    explicit DocumentWindows(QWidget* parent) : m_parent(parent) {}

    QString GetSavePath(const QString& initialName) override;
    QString GetOpenPath() override;
    bool EditProperties(std::array<std::string, 7>& properties) override;
    bool EditAlbumInformation(CAlbumData& album) override;
    void EditAlbumTypes() override;
    bool RunFillMode() override;

private:
    QWidget* m_parent;
};
