#pragma once

#include <QByteArray>

class CAlbumData;
class CAlbumParam;
class QPainter;

namespace platform {
class NamedStorage;
}

// The proportions of the album's spread fitted into the rectangle, with the
// spine line and, for side 1 or 1000, the half that holds no page hatched
// (unless the fly pages are edited whole: the setting, as the caller took it).
void DrawSpreadOutline(QPainter& graphics, const CAlbumData& album, int side, float x, float y, float width,
                       float height, bool flyPageEdit);

// The frame of the canvas's page at (x, y): allowance bands, trim and outer
// rectangles, the cover's spine and reserved area, the fly pages that cannot
// be edited, and the spine line or the middle shadow. The middle shadow
// picture is kept as a stream of the working storage (storage may be null).
void DrawBookPreview(QPainter& graphics, int zoomIndex, const CAlbumParam& geometry, int x, int y,
                     const CAlbumData& album, platform::NamedStorage* storage);

// The PNG of the shadow drawn down the middle of a spread: a soft dark band,
// transparent at its sides.
QByteArray MiddleShadowPng();
