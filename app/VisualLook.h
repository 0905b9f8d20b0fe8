#pragma once

#include <QColor>
#include <QString>

// The application's visual looks (command ids 205 to 219): the colour the
// main view paints its list frame, tabs and list tools with, and the colours
// of the ribbon. The chosen look is kept in the application's profile.
class VisualLook {
public:
    static constexpr int kDefaultLook = 219;

    // The InterfaceColour a look sets; false for looks that leave it.
    [[nodiscard]] static bool InterfaceColour(int lookId, QColor* colour);
    // Background of the ribbon and the frame under a look.
    static QColor RibbonBackground(int lookId);

    // The profile value "ApplicationLook" (default 219; a stored value out of
    // the range gives the default).
    static int StoredLook();
    static void StoreLook(int lookId);
    static QString ProfileKey();
};
