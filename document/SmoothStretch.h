#pragma once

#include <QImage>

#include <cstdint>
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
    static bool Handles(QSize picture, int width, int height);

    // picture: ARGB32_Premultiplied; Handles() must hold.
    SmoothStretch(const QImage& picture, int width, int height);

    // Row y (0 <= y < height) of the stretched picture, width pixels.
    void Row(int y, uint32_t* out);

private:
    QImage m_picture;
    int m_width = 0;
    double m_m22 = 1.0;
    double m_m12 = 0.0;
    double m_dy = 0.0;
    // Per target column: the left source column (an index into m_rb) and the
    // weight of the right one; per run of eight columns whether they lie
    // within eight source columns.
    std::vector<int32_t> m_left;
    std::vector<uint32_t> m_weight;
    std::vector<uint8_t> m_runFits;
    // The source row mixed vertically (red and blue, alpha and green), its
    // first and last columns repeated on either side.
    std::vector<uint32_t> m_rb, m_ag;
};
