#pragma once

#include <QString>

namespace platform {

// The face of the interface's own text, which is Chinese throughout: one
// face with the Chinese and the Latin glyphs, so that no label waits for a
// second face to be looked up and loaded for its script.
QString InterfaceFontFamily();

// Makes that face the application's font, at the size the platform gives;
// called once the application object exists, before the first window.
void InstallInterfaceFont();

} // namespace platform
