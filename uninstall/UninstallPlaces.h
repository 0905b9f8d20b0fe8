#pragma once

#include <QString>

namespace uninstall {

// Where the desktop keeps what the installation added outside its folder:
// the stand-ins for the desktop shortcut, the program group of the menu and
// the album file type.
struct UninstallPlaces {
    QString desktopDir;          // the user's desktop folder
    QString userProgramsDir;     // the user's menu entries (applications)
    QString allUsersProgramsDir; // the menu entries of every user
    QString mimeDir;             // the user's shared-mime-info folder
    // The program's data folder of the user, where downloaded resources and
    // their "Resource.ini" are.
    QString userDataDir;

    // The user's folders after the XDG variables.
    static UninstallPlaces FromEnvironment();
};

} // namespace uninstall
