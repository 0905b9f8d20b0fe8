#pragma once

#include "imaging/Vectorise.h"

#include <QImage>
#include <QRectF>

#include <cstdint>
#include <functional>
#include <vector>

// A premultiplied picture stretched smoothly (bilinear) over a larger
// target, row by row, giving exactly the pixels that QPainter::drawImage
// with smooth scaling gives when it draws the picture over the whole target
// (same fixed-point positions, weights and rounding). Effects use it to
// stretch a mask or frame one row at a time, straight into their own pass,
// without a picture of the target's size.
class SmoothStretch {
public:
    // Whether rows can be made for a picture of that size stretched to
    // width x height: larger (or as large) in both directions but not the
    // same size, within the range of Qt's fixed-point path.
    [[nodiscard]] static bool Handles(QSize picture, int width, int height);

    // picture: ARGB32_Premultiplied; Handles() must hold.
    SmoothStretch(const QImage& picture, int width, int height, Instructions instructions = Instructions::Fastest);

    // Whether the drawing of the source part of the picture over the target
    // (QPainter::drawImage with smooth scaling on an untransformed painter)
    // takes the path these rows give: an opaque or premultiplied picture,
    // not shrunk more than twice across, not drawn at its own size.
    [[nodiscard]] static bool HandlesDraw(const QImage& picture, const QRectF& target, const QRectF& source);
    [[nodiscard]] static bool HandlesDraw(QImage::Format format, QSize picture, const QRectF& target, const QRectF& source);

    // The device pixels that drawing covers: the target's edges rounded,
    // within the device.
    static QRect Covering(QSize picture, const QRectF& target, const QRectF& source, QSize device);

    // That drawing on a device of that size; HandlesDraw() must hold. Rows
    // are the device's rows within Covered(), each Covered().width() pixels
    // from its left edge.
    SmoothStretch(const QImage& picture, const QRectF& target, const QRectF& source, QSize device,
                  Instructions instructions = Instructions::Fastest);

    // The same drawing of a picture of that size (ARGB32_Premultiplied or
    // RGB32) whose rows come from rows(y): rows are asked for from the top
    // down, a row never before the one asked for last but one. A null row
    // counts as clear (the caller tells such a drawing from a good one).
    using RowSource = std::function<const uint32_t*(int y)>;
    SmoothStretch(QSize picture, RowSource rows, const QRectF& target, const QRectF& source, QSize device,
                  Instructions instructions = Instructions::Fastest);

    // Covering() for this drawing.
    QRect Covered() const { return m_covered; }

    // Row y (0 <= y < height) of the stretched picture, width pixels.
    void Row(int y, uint32_t* out);

    // Row y taken as a mask straight into a row of width pixels: as
    // CapAlphaByGreyRow with the stretched row.
    void CapAlphaByGrey(int y, uint32_t* line);

    // Row y drawn over a row of width premultiplied pixels: as SourceOverRow
    // with the stretched row.
    void DrawOver(int y, uint32_t* line);

    // Row y drawn over a row of width plain pixels: as
    // PremultiplyAndDrawOverRow with the stretched row.
    [[nodiscard]] bool PremultiplyAndDrawOver(int y, uint32_t* line);

private:
    void setUp(QSize picture, const QRectF& wholeTarget, const QRectF& wholeSource, QSize device,
               Instructions instructions);
    const uint32_t* sourceRow(int y);
    template <class Sink> void Stretch(int y, Sink& sink);
    void MixRow(int y);
    void MixColumns(int from, int to);

    QImage m_owner;
    // The picture's pixels within the texture's bounds, and where they lie.
    QImage m_picture;
    RowSource m_rows;
    std::vector<uint32_t> m_clearRow;
    int m_pictureWidth = 0, m_pictureHeight = 0;
    int m_boundsLeft = 0, m_boundsTop = 0;
    QRect m_covered;
    int m_width = 0;
    bool m_vector = false;
    double m_m22 = 1.0;
    double m_m12 = 0.0;
    double m_dy = 0.0;
    // Per target column: the left source column (an index into m_rb) and the
    // weight of the right one; per run of eight columns whether they lie
    // within eight or sixteen source columns, and for those runs each
    // column's place within them and its weight × 128 in both halves.
    std::vector<int32_t> m_left;
    std::vector<uint32_t> m_weight;
    std::vector<uint8_t> m_runFits;
    std::vector<int32_t> m_runAt;
    std::vector<uint32_t> m_runWeight;
    // The source row mixed vertically (red and blue, alpha and green), its
    // first and last columns repeated on either side; the source rows and
    // weight it was mixed from (a row shared by several target rows is mixed
    // once).
    std::vector<uint32_t> m_rb, m_ag;
    int m_mixedTop = -1, m_mixedBottom = -1;
    uint32_t m_mixedWeight = 0;
    // Stretched pixels of runs the vector path leaves to the plain one.
    std::vector<uint32_t> m_row;
};
