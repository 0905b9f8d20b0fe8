#pragma once

#include <QByteArray>
#include <QImage>

#include <vector>

namespace velmora::bench {

// A photo-like JPEG (gradients with fine detail, quality 90) of that size;
// seed varies its content so that photos of one fixture differ.
QByteArray Jpeg(int w, int h, int seed);

// The floor of one output page: its photos decoded once each and the page
// encoded, by Qt, on the calling thread.
void DecodePhotosAndEncodePage(const std::vector<QByteArray>& photos, const QImage& page);

} // namespace velmora::bench
