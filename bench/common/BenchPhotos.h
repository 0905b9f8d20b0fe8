#pragma once

#include <QByteArray>

namespace velmora::bench {

// A photo-like JPEG (gradients with fine detail, quality 90) of that size;
// seed varies its content so that photos of one fixture differ.
QByteArray Jpeg(int w, int h, int seed);

} // namespace velmora::bench
