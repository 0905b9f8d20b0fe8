#pragma once

#include <QString>

namespace platform {

// Loads the configuration fontconfig was pointed at (paths::
// InstallFontConfiguration) before Qt first asks for a font: fontconfig's
// own start also reads every file of its folder of optional settings,
// enabled or not, only to list them; the configuration it builds is the
// same without them. When the load fails, fontconfig starts on its own.
void LoadFontConfiguration();

// The face of the interface's own text, which is Chinese throughout: one
// face with the Chinese and the Latin glyphs, so that no label waits for a
// second face to be looked up and loaded for its script.
QString InterfaceFontFamily();

// Makes that face the application's font, at the size the platform gives;
// called once the application object exists, before the first window.
void InstallInterfaceFont();

} // namespace platform
