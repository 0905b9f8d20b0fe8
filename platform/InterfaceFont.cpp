/*
 * Sets up fontconfig by hand and gives the application its one font family.
 */
#include "platform/InterfaceFont.h"

#include <QFont>
#include <QGuiApplication>

#include <fontconfig/fontconfig.h>

namespace platform {

void LoadFontConfiguration()
{
    FcConfig* config = FcConfigCreate();
    if (!config)
        return;
    // Made current only when both steps succeed; otherwise the current configuration is left
    // alone.
    if (FcConfigParseAndLoad(config, nullptr, FcTrue) && FcConfigBuildFonts(config))
        FcConfigSetCurrent(config);
    FcConfigDestroy(config); // the current configuration holds its own reference
}

QString InterfaceFontFamily()
{
    return QStringLiteral("Noto Sans CJK SC");
}

void InstallInterfaceFont()
{
    QFont font = QGuiApplication::font();
    // Replaces only the families; size and weight stay.
    font.setFamilies({InterfaceFontFamily()});
    QGuiApplication::setFont(font);
}

} // namespace platform
