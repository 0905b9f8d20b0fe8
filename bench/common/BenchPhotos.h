#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <vector>

namespace benchmark {
class State;
}

namespace velmora::bench {

// A photo-like JPEG (gradients with fine detail, quality 90) of that size;
// seed varies its content so that photos of one fixture differ.
QByteArray Jpeg(int w, int h, int seed);

// The floor of one output page: its photos decoded once each and the page
// encoded, by Qt, on the calling thread.
void DecodePhotosAndEncodePage(const std::vector<QByteArray>& photos, const QImage& page);

// The tight floor of one output page: each photo read from its file and
// decoded by libjpeg-turbo straight at the reduction the renderer picks,
// and the rendered page encoded by the program's writer at the quality
// (-1 the writer's default) output uses, on the calling thread.
void DecodeAtReductionAndEncodePage(const std::vector<QString>& paths, int reduction, const QImage& page,
                                    int quality);

// The floor of a pass over many photos, as a benchmark's turns: each read
// from its file and decoded by libjpeg-turbo at 1/8, on the cores
// RunOnThreads gives the program. A photo that does not decode fails it.
void MeasureDecodeEachAtAnEighth(benchmark::State& state, const QStringList& paths);

} // namespace velmora::bench
