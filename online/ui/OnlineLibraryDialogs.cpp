#include "online/ui/OnlineLibraryDialogs.h"

#include "document/CEnvParam.h"
#include "online/ui/CGetnetResDlg.h"
#include "platform/Messages.h"

#include <QApplication>

int OnlineLibraryDialogs::RunResourceDownload(const std::vector<tagRESPARAM>& resources)
{
    CGetnetResDlg dialog(resources, QApplication::activeWindow());
    return dialog.DoModal();
}

void OnlineLibraryDialogs::Install()
{
    static OnlineLibraryDialogs dialogs;
    Env().m_pLibraryServices = &dialogs;
}
