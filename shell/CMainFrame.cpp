/*
 * Gives the application's main window its title and starting size.
 */
#include "shell/CMainFrame.h"

CMainFrame::CMainFrame(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Velmora"));
    resize(1200, 800);
}
