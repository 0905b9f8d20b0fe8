// CanvasController: the page-turn animation. The new spread's picture turns
// in over the old one tick by tick on timer 1; each frame is drawn onto the
// picture the window showed last, as it would be onto the window itself,
// and the ordinary paint waits until the leaf lies flat.
#include "canvas/CanvasController.h"

#include "canvas/CanvasClock.h"
#include "geometry/PageTurn.h"
#include "document/AlbumDrawing.h"
#include "document/CEnvParam.h"
#include "document/CurrentWorkingStorage.h"

#include <QPainter>

#include <algorithm>

void CanvasController::StartPageTurn(int direction)
{
    m_turnBitmap = QImage();
    if (m_pageBitmap.isNull())
        return;
    m_turning = 1;
    m_turnDirection = direction == 1 ? 1 : 2;
    m_turnProgress = 0;
    // The turn runs in canvas pixels, on the screen's dense pictures scaled
    // down.
    const QSize pageSize = m_pageBitmap.deviceIndependentSize().toSize();
    m_turnHalfWidth = pageSize.width() / 2;
    m_turnHeight = pageSize.height();
    m_turnBitmap = QImage(pageSize, QImage::Format_ARGB32_Premultiplied);
    m_turnBitmap.fill(Qt::white);
    {
        QPainter g(&m_turnBitmap);
        g.setRenderHint(QPainter::SmoothPixmapTransform);
        g.drawImage(QRectF(QPointF(0, 0), QSizeF(pageSize)), m_pageBitmap);
        if (const CAlbumData* a = album())
            DrawBookPreview(g, m_zoomIndex, m_albumParam, 0, 0, *a, CurrentWorkingStorage());
    }
    // The old spread stays where the leaf has not uncovered the new one yet.
    const QSize client = m_prompt.m_clientRect.size();
    const QSize shown = m_shownPicture.deviceIndependentSize().toSize();
    if (m_shownPicture.isNull() || (!client.isEmpty() && shown != client)) {
        m_turnScreen = QImage(client.isEmpty() ? pageSize : client, QImage::Format_ARGB32_Premultiplied);
        m_turnScreen.fill(Qt::white);
    } else if (m_shownPicture.devicePixelRatio() != 1) {
        m_turnScreen = m_shownPicture.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        m_turnScreen.setDevicePixelRatio(1);
    } else {
        m_turnScreen = m_shownPicture.copy();
    }
    m_clock->SetTimer(kTimerPageTurn, 5);
}

void CanvasController::StepPageTurn()
{
    if (m_turnBitmap.isNull()) {
        m_clock->KillTimer(kTimerPageTurn);
        return;
    }
    const int speed = std::clamp(Env().m_pageTurnSpeed, 5, 30);
    m_turnProgress = PageTurnFrame::Advance(m_turnProgress, speed, m_turnHalfWidth);
    const IntRect& page = m_albumParam.m_spreadRect;
    const PageTurnFrame f =
        PageTurnFrame::At(m_turnDirection, m_turnProgress, m_turnHalfWidth, m_turnHeight, page.left, page.top);
    if (f.last)
        m_clock->KillTimer(kTimerPageTurn);
    if (!m_turnScreen.isNull()) {
        QPainter g(&m_turnScreen);
        g.setClipRect(QRect(page.left, page.top, 2 * m_turnHalfWidth, m_turnHeight));
        f.Draw(g, m_turnBitmap);
    }
    if (f.last)
        finishPageTurn();
    else
        invalidate();
}

void CanvasController::finishPageTurn()
{
    m_turnBitmap = QImage();
    m_turnScreen = QImage();
    m_turning = 0;
    RepaintWithSelection(0);
}

void CanvasController::PaintPageTurn(QPainter& painter) const
{
    if (!m_turnScreen.isNull())
        painter.drawImage(0, 0, m_turnScreen);
}
