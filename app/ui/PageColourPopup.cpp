/*
 * Hands the view a callback that opens a colour menu at the given place, making the menu on first
 * use and keeping it while it lives.
 */
#include "app/ui/PageColourPopup.h"

#include "document/CEnvParam.h"
#include "elements/text/ui/CColorMenu.h"
#include "app/ui/CFolvexView.h"

#include <QPointer>

#include <memory>

void InstallPageColourPopup(CFolvexView& view)
{
    // The guarded pointer turns null when the menu is deleted, so the next call makes a new one
    // instead of using a dead one.
    auto menu = std::make_shared<QPointer<CColorMenu>>();
    view.InstallColourPopup([&view, menu](QRect place) {
        if (!*menu) {
            *menu = new CColorMenu(&view);
            SetupColorMenu({0, 1, 1, 1, 1, 0}, *menu,
                           {QStringLiteral("无填充颜色"), QStringLiteral("其它颜色..."), QStringLiteral("填充效果..."),
                            QStringLiteral("背景")},
                           MakeColorRef(255, 255, 255), ColorMenuModel::TargetPageBackground);
        }
        (*menu)->ShowAt(view.mapToGlobal(place.topLeft()), place.height());
    });
}
