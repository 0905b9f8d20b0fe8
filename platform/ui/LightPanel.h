#pragma once

#include <QRect>

class QPainter;

// The light panel some dialogs paint under their controls: the whole area
// outlined in grey and filled near white.
void PaintLightPanel(QPainter& p, const QRect& area);
