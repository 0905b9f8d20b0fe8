#pragma once

#include "geometry/CFontElement.h"

#include <QByteArray>
#include <QPointF>

// The built-in outline presets (ids 501 to 537): art-font paths and shape
// outlines, stored as compact blobs compiled into the program.
namespace art_shape {

constexpr int kFirstPreset = 501;
constexpr int kLastPreset = 537;

// The preset's stored blob; empty when the program carries none of that id.
QByteArray LoadResource(int id);

// The adjust weight (x, y) of a point's weight code and magnitude; code 5
// also asks for joint adjusting to be switched off (jointOff).
QPointF WeightOfCode(int code, double magnitude, bool* jointOff = nullptr);

// Parses a blob into outline objects owned by an element of ownerKind.
// Every read is bounded by the blob: a blob that ends inside its header or a
// record gives false and leaves outlines and mode untouched. Records of an
// unknown type, or with too few points for their type, are skipped.
[[nodiscard]] bool Parse(const QByteArray& blob, int ownerKind, int& outlineMode, OutlineArray& outlines);

} // namespace art_shape
