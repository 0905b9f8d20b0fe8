#pragma once

#include <QFileDialog>
#include <QString>

class QWidget;

// The program's file question: Qt's own dialog with a default extension,
// opened in the folder of the proposed name (or the nearest one that
// exists). An empty result means the user cancelled.
QString AskFilePath(QWidget* parent, QFileDialog::AcceptMode mode, const QString& defaultSuffix, const QString& filter,
                    const QString& proposed = QString());
