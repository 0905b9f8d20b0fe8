#pragma once

#include <QString>

// A library picture's file. Downloaded resources land in the user's data
// folder while the installed ones stay in the program folder, so every
// reader looks in the user's folder first. path is a local path below the
// program folder, relative or already joined to it (ending folder with '/');
// any other absolute path is returned as it is.
QString FindLibraryFile(const QString& programFolder, const QString& path);
