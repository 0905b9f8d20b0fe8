/*
 * Collects the user's folders from Qt and the program's path helper as plain strings, without
 * checking that they exist.
 */
#include "uninstall/UninstallPlaces.h"

#include "platform/AppPaths.h"

#include <QDir>
#include <QStandardPaths>
#include <QStringList>

namespace uninstall {

UninstallPlaces UninstallPlaces::FromEnvironment()
{
    UninstallPlaces p;
    p.desktopDir = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    p.userProgramsDir = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    const QStringList all = QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
    // The writable location comes first in the list, so the second entry is the next one searched;
    // with a single location the field stays empty.
    p.allUsersProgramsDir = all.size() > 1 ? all.at(1) : QString();
    p.mimeDir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/mime");
    p.userDataDir = platform::paths::UserDataDir();
    return p;
}

} // namespace uninstall
