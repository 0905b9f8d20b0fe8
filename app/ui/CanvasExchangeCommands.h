#pragma once

#include "app/CommandReceiver.h"

#include <QString>

#include <functional>

class CanvasController;

// The canvas's exchange commands: element copy, cut and paste, the
// selection saved as a picture, the photo page commands and the page and
// picture template saves. Other commands go on to the next receiver.
class CanvasExchangeCommands : public CommandReceiver {
public:
    // Asks for a file to write: default suffix, proposed name, filter;
    // empty when cancelled.
    using AskSavePath = std::function<QString(const QString& suffix, const QString& name, const QString& filter)>;

    CanvasExchangeCommands(CanvasController& canvas, CommandReceiver& next, AskSavePath askSavePath)
        : m_canvas(canvas), m_next(next), m_askSavePath(std::move(askSavePath))
    {
    }
    bool OnCommand(int id) override;

    // The library's template and combined-picture readers for drops onto
    // the page (the canvas layer does not see the library).
    static void InstallTemplateReaders();

    // Where automatic page templates go: the template set's folder of
    // user templates under the user's data folder.
    static QString UserTemplateFolder();

private:
    void saveTemplate(int type, bool ask);
    void savePictureTemplate();
    void exportSelection();
    void exportPicture();

    CanvasController& m_canvas;
    CommandReceiver& m_next;
    AskSavePath m_askSavePath;
};
