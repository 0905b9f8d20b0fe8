#include "platform/InterfaceFont.h"

#include <QFont>
#include <QGuiApplication>

namespace platform {

QString InterfaceFontFamily()
{
    return QStringLiteral("Noto Sans CJK SC");
}

void InstallInterfaceFont()
{
    QFont font = QGuiApplication::font();
    font.setFamilies({InterfaceFontFamily()});
    QGuiApplication::setFont(font);
}

} // namespace platform
