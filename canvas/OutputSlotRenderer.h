#pragma once

#include <QImage>

class CAlbumData;

// One page slot of the album at print size (spread size x the album's
// resolution), placed and rendered by a controller of its own on the
// calling thread: the canvas window, its page and the document's current
// slot stay as they are. The output workers render with it.
QImage RenderSlotForOutput(const CAlbumData& album, int slot, bool transparent);
