#pragma once

#include <QPointF>
#include <QRectF>

#include <vector>

// Interim copies of the model's geometry helpers; replaced by the shared ones.
namespace outline_geometry {

QRectF NormalizeRectF(const QRectF& r);
double GetVectorAngle(float x1, float y1, float x2, float y2);
QRectF GetPointsBounds(const std::vector<QPointF>& points);

} // namespace outline_geometry
