#include "app/VisualLook.h"

#include "platform/SettingsStore.h"

bool VisualLook::InterfaceColour(int lookId, QColor* colour)
{
    switch (lookId) {
    case 215:
        *colour = QColor(193, 217, 241);
        return true;
    case 216:
        *colour = QColor(170, 173, 173);
        return true;
    case 217:
        *colour = QColor(217, 222, 230);
        return true;
    case 218:
        *colour = QColor(148, 157, 181);
        return true;
    case 219:
        *colour = QColor(223, 234, 245);
        return true;
    default:
        return false;
    }
}

QColor VisualLook::RibbonBackground(int lookId)
{
    QColor colour;
    if (InterfaceColour(lookId, &colour))
        return colour.lighter(108);
    return QColor(236, 236, 236);
}

QString VisualLook::ProfileKey()
{
    return QStringLiteral("Ornavel应用程序\\Velmora\\Settings");
}

int VisualLook::StoredLook()
{
    bool ok = false;
    const int look = platform::SettingsStore::GetString(ProfileKey(), QStringLiteral("ApplicationLook")).toInt(&ok);
    return ok && look >= 205 && look <= 219 ? look : kDefaultLook;
}

void VisualLook::StoreLook(int lookId)
{
    // Every start applies the stored look: the file is rewritten (and
    // flushed) only when the look changes.
    const QString value = QString::number(lookId);
    if (platform::SettingsStore::GetString(ProfileKey(), QStringLiteral("ApplicationLook")) == value)
        return;
    // A look the settings file cannot keep still holds for this run; no work is lost by it.
    (void)platform::SettingsStore::SetString(ProfileKey(), QStringLiteral("ApplicationLook"), value);
}
