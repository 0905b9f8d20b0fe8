/*
 * Rescales an element's stored sizes when its frame changes, treating mirrored frames as positive
 * sizes. Both functions compute their factors from the old crop size before overwriting it; the
 * first then resets the crop position from the frame, while the second scales it.
 */
#include "elements/shapes/ReferenceSize.h"

#include "document/CRendImage.h"

#include <cmath>

QPointF TakeFrameAsReferenceSize(CRendImage& e)
{
    constexpr float kMinSize = 1.1920929e-7f;
    const float w = std::fabs(e.m_frameWidth), h = std::fabs(e.m_frameHeight);
    const float rx = e.m_cropWidth > kMinSize ? w / e.m_cropWidth : 1.0f;
    const float ry = e.m_cropHeight > kMinSize ? h / e.m_cropHeight : 1.0f;
    // A negative width runs leftwards from m_frameX: 300 with width -200 gives a crop starting at
    // 100.
    e.m_cropX = e.m_frameWidth < 0 ? e.m_frameX + e.m_frameWidth : e.m_frameX;
    e.m_cropY = e.m_frameHeight < 0 ? e.m_frameY + e.m_frameHeight : e.m_frameY;
    e.m_cropWidth = w;
    e.m_cropHeight = h;
    e.m_legacyScale = 1.0f;
    return QPointF(rx, ry);
}

QPointF ScaleDesignGeometryToFrame(CRendImage& e)
{
    const float w = std::fabs(e.m_frameWidth), h = std::fabs(e.m_frameHeight);
    const float rx = e.m_cropWidth > 0.00001f ? w / e.m_cropWidth : 1.0f;
    const float ry = e.m_cropHeight > 0.00001f ? h / e.m_cropHeight : 1.0f;
    e.m_cropX *= rx;
    e.m_fitX *= rx;
    e.m_fitWidth *= rx;
    e.m_photoWidth *= rx;
    e.m_cropY *= ry;
    e.m_fitY *= ry;
    e.m_fitHeight *= ry;
    e.m_photoHeight *= ry;
    e.m_cropWidth = w;
    e.m_cropHeight = h;
    e.m_legacyScale = 1.0f;
    return QPointF(rx, ry);
}
