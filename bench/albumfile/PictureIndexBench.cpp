// Listing an opened album's embedded pictures where they lie in its file,
// as the open does before the first page shows: each entry's name, kind and
// length read, the picture skipped and named in a new working storage. The
// floor reads the same entry headers with one pread each and nothing else.
// The pictures are holes of 300 KB (a sparse file): only the headers are
// ever read.
#include "bench/common/BenchMain.h"
#include "document/EmbeddedImageList.h"
#include "platform/Archive.h"
#include "platform/NamedStorage.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

constexpr int64_t kPictureBytes = 300 * 1024;

struct PictureList {
    QTemporaryDir dir;
    QString path;
    int64_t start = 0; // of the first entry
    std::string firstName;
};

PictureList& pictureList(int count)
{
    static std::map<int, std::unique_ptr<PictureList>> lists;
    std::unique_ptr<PictureList>& list = lists[count];
    if (list)
        return *list;
    list = std::make_unique<PictureList>();
    list->path = list->dir.filePath(QStringLiteral("pictures.bin"));
    QFile file(list->path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("no picture list file");
    platform::ArchiveWriter ar(file);
    ar.WriteI32(count);
    list->start = file.pos();
    for (int i = 0; i < count; ++i) {
        // Stored file paths, as pictures placed from a photo folder have.
        const std::string name = "/home/user/photos/2026/IMG_" + std::to_string(10000 + i) + ".JPG";
        if (i == 0)
            list->firstName = name;
        ar.WriteString(name);
        ar.WriteI32(EmbeddedImageList::kFileSource);
        ar.WriteI32(int32_t(kPictureBytes));
        file.flush();
        if (!file.seek(file.pos() + kPictureBytes))
            throw std::runtime_error("no room for the pictures");
    }
    // The last picture's bytes, so that the file reaches its end.
    file.seek(file.pos() - 1);
    file.putChar(0);
    return *list;
}

void BM_ListPicturesInPlace(benchmark::State& state)
{
    const int count = int(state.range(0));
    PictureList& list = pictureList(count);
    double listed = 0, floor = 0;
    for (auto _ : state) {
        // The floor: one pread per header, at places known beforehand.
        {
            QFile file(list.path);
            if (!file.open(QIODevice::ReadOnly))
                throw std::runtime_error("no picture list");
            const size_t header = 1 + list.firstName.size() + 8;
            std::string buffer(header, '\0');
            QElapsedTimer clock;
            clock.start();
            int64_t at = list.start;
            for (int i = 0; i < count; ++i) {
                if (::pread(file.handle(), buffer.data(), header, at) != ssize_t(header))
                    throw std::runtime_error("short header");
                at += int64_t(header) + kPictureBytes;
            }
            floor += double(clock.nsecsElapsed()) / 1e6;
        }
        QFile file(list.path);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("no picture list");
        std::unique_ptr<platform::NamedStorage> storage = platform::NamedStorage::CreateTemporary();
        if (!storage)
            throw std::runtime_error("no storage");
        const auto outside = platform::NamedStorage::HoldOutsideFile(file.handle());
        QElapsedTimer clock;
        clock.start();
        platform::ArchiveReader ar(file);
        const int32_t n = EmbeddedImageList::ReadCount(ar);
        for (int32_t i = 0; i < n; ++i)
            if (!EmbeddedImageList::ReadEntryInPlace(ar, *storage, outside).copied)
                throw std::runtime_error("a picture was not listed");
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        listed += ms;
        state.SetIterationTime(ms / 1000.0);
        state.PauseTiming();
        storage.reset();
        state.ResumeTiming();
    }
    const double iterations = double(state.iterations());
    state.counters["us_per_picture"] = listed * 1000.0 / iterations / count;
    state.counters["floor_us_per_picture"] = floor * 1000.0 / iterations / count;
    state.counters["ratio"] = listed / floor;
}

} // namespace

BENCHMARK(BM_ListPicturesInPlace)->Arg(120)->Arg(1920)->Arg(7680)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

int main(int argc, char** argv)
{
    velmora::bench::BenchSetup setup;
    return velmora::bench::RunBenchmarks(argc, argv, setup);
}
