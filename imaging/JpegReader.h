#pragma once

#include <QImage>
#include <QSize>

#include <cstdint>
#include <memory>

class QIODevice;

// The common photo, a colour JPEG without text, colour profile or damage,
// reduced by 1, 2, 4 or 8 where that divides its sides, decoded straight
// into the rows of a pooled 32-bit picture: the picture Qt's reader gives
// (same decoder settings, pixels, resolution), without Qt's copy of every
// row from three bytes a pixel to four. Anything else returns false with
// the device back where it was, for Qt's reader to do.
[[nodiscard]] bool ReadJpegDirect(QIODevice& device, int reduction, QImage* image, QSize* fullSize);

// The rows of such a JPEG decoded in order, a few at a time, for work that
// takes each row once from the top (an output picture stretched from it):
// no picture of the whole photo. The rows are the ones ReadJpegDirect
// gives; only Finish() tells whether the file was clean, and a file that was
// not is for Qt's reader.
class JpegRowReader {
public:
    // Reads the header; IsOpen() is false for a picture ReadJpegDirect would
    // leave to Qt's reader (the device is then back where it was).
    JpegRowReader(QIODevice& device, int reduction);
    ~JpegRowReader();
    JpegRowReader(const JpegRowReader&) = delete;
    JpegRowReader& operator=(const JpegRowReader&) = delete;

    [[nodiscard]] bool IsOpen() const;
    // The decoded size, and the size before the reduction.
    QSize Size() const;
    QSize FullSize() const;
    // Row y of the decoded picture, 32-bit pixels as ReadJpegDirect's: y
    // never less than the row asked for before but one; rows are decoded
    // as far as needed. Null after a failure (or past the last row).
    const uint32_t* Row(int y);
    // Decodes the rest and ends: true when the whole file decoded cleanly.
    [[nodiscard]] bool Finish();

private:
    struct State;
    std::unique_ptr<State> m_state;
};
