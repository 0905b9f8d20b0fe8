#pragma once

// What the screenshot programs share once their application exists: the
// program's name and message box, and the value given after --save.
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QString>
#include <QStringList>

inline QString PrepareDemo()
{
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    platform::ui::InstallMessageBox();
    const QStringList arguments = QApplication::arguments();
    const qsizetype save = arguments.indexOf(QStringLiteral("--save"));
    return save >= 0 && save + 1 < arguments.size() ? arguments[save + 1] : QString();
}
