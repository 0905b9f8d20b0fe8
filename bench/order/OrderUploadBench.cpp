// The order upload of a forty-slot album of photo pages (30.48 cm square
// pages at 300 dpi, four 4000 x 3000 JPEG photos each):
// - the upload file generated on all cores, against forty times the floor of
//   one page on one core (its four photos decoded in full by Qt's reader and
//   the rendered page encoded by Qt's writer);
// - its upload to the loopback FTP server (part name, rename, size checks),
//   against a plain STOR of a file of the same size;
// - the whole online submission (account check, order row, upload, status,
//   list, mail) against generation plus upload;
// - the peak memory of generating ten and forty slots, each counted from
//   its start, with and without a photo background on every page.
#include "FtpServer.h"
#include "PostgresServer.h"
#include "SmtpServer.h"
#include "bench/common/BenchMain.h"
#include "bench/common/BenchMemory.h"
#include "bench/common/BenchPhotos.h"
#include "bench/common/BenchTiming.h"
#include "document/AlbumPageSnapshot.h"
#include "document/CAlbumData.h"
#include "document/CCanvasUndo.h"
#include "document/CEnvParam.h"
#include "document/CRendImage.h"
#include "document/DatabaseConnection.h"
#include "imaging/DecodedPictureCache.h"
#include "imaging/PictureBufferPool.h"
#include "online/CftpOp.h"
#include "online/MailServiceSettings.h"
#include "online/OrderUpload.h"
#include "online/UploadFile.h"
#include "platform/Gbk.h"
#include "platform/ProgressState.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <fstream>
#include <malloc.h>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

using U = tagUSERINFO;

using velmora::bench::Jpeg;

struct Photos {
    QTemporaryDir dir;
    std::vector<QString> paths;
    std::vector<QByteArray> bytes;
    Photos()
    {
        for (int i = 0; i < 4; ++i) {
            bytes.push_back(Jpeg(4000, 3000, i));
            paths.push_back(dir.path() + QStringLiteral("/order%1.jpg").arg(i));
            std::ofstream(paths.back().toStdString(), std::ios::binary)
                .write(bytes.back().constData(), bytes.back().size());
        }
        // Making them is not what is measured: the heap they used goes back.
        malloc_trim(0);
    }
};

Photos& photos()
{
    static Photos p;
    return p;
}

std::unique_ptr<CRendImage> Photo(const QString& path, float x, float y)
{
    auto e = std::make_unique<CRendImage>();
    e->m_kind = kElementPhoto;
    e->m_name = platform::LocalPathToStored(path);
    e->m_storageKind = kImageFromFile;
    e->m_frameX = x;
    e->m_frameY = y;
    e->m_frameWidth = e->m_photoWidth = e->m_cropWidth = e->m_fitWidth = 280;
    e->m_frameHeight = e->m_photoHeight = e->m_cropHeight = e->m_fitHeight = 210;
    e->m_pixelWidth = 4000;
    e->m_pixelHeight = 3000;
    e->m_reRender = 1;
    return e;
}

// With background, every page also has a photo as its background, cropped
// to fill the page.
std::unique_ptr<CAlbumData> PhotoAlbum(int slotCount, bool background = false)
{
    auto album = std::make_unique<CAlbumData>();
    album->m_singlePage = 1;
    album->m_binding = 6;
    album->m_pageWidth = album->m_pageHeight = 304.8f;
    album->m_resolutionX = album->m_resolutionY = 300;
    album->m_pageCount = 0;
    album->SetPageCount(slotCount);
    for (int s = 0; s < album->GetSlotCount(); ++s) {
        auto record = std::make_unique<CCanvasUndo>();
        record->m_pageRect = IntRect{0, 0, 600, 600};
        record->m_pageWidth = record->m_pageHeight = 304.8f;
        record->m_slotNumber = s;
        for (int i = 0; i < 4; ++i) {
            record->m_elements.push_back(
                Photo(photos().paths[std::size_t(i)], 10.0f + 300 * (i % 2), 40.0f + 300 * (i / 2)));
            record->m_drawOrder.push_back(uint32_t(i));
        }
        if (background) {
            auto b = Photo(photos().paths[0], 0, 0);
            b->m_frameWidth = b->m_frameHeight = 600;
            b->m_photoWidth = 800;
            b->m_photoHeight = b->m_cropHeight = b->m_fitHeight = 600;
            b->m_cropWidth = b->m_fitWidth = 600;
            record->m_backgrounds[0] = std::move(b);
        }
        auto ring = CAlbumData::MakeRing();
        ring->back() = std::move(record);
        album->SetPageSlot(s, std::move(ring));
    }
    return album;
}

SlotRenderer renderer(const CAlbumData& album)
{
    return RendererOf(std::make_shared<const AlbumPageSnapshot>(album));
}

// Every page decodes its photos again, as distinct photos would: output
// pages keep none of their photos in the cache, whose budget stays the
// program's. Picture buffers start unpooled.
struct ColdPictureCache {
    ColdPictureCache()
    {
        DecodedPictureCache::Instance().Clear();
        PictureBufferPool::Instance().Clear();
    }
};

int64_t generate(const CAlbumData& album, const QString& path)
{
    platform::ProgressState progress;
    progress.running = true;
    tagUSERINFO record;
    record[U::AlbumType] = platform::Gbk("经典相册");
    record.pageCount = album.m_pageCount;
    return WriteUploadFile(path, record, album, renderer(album), progress);
}

struct Peers {
    velmora::test::FtpServer ftp;
    velmora::test::SmtpServer smtp;
    QTemporaryDir local;
    Peers()
    {
        QDir().mkpath(ftp.Root() + QStringLiteral("/albumdata"));
        tagSYSTEMINFO info;
        info.server0Address = "127.0.0.1:" + std::to_string(ftp.Port());
        info.server0Login = velmora::test::FtpServer::kUser;
        info.server0Password = velmora::test::FtpServer::kPassword;
        Env().m_systemInfo = info;
        MailServiceSettings mail;
        mail.serverHost = "127.0.0.1";
        mail.serverPort = smtp.Port();
        mail.account = velmora::test::SmtpServer::kUser;
        mail.password = velmora::test::SmtpServer::kPassword;
        mail.sender = "service@velmora.test";
        // Without the mail settings the run would time no mail.
        if (!MailServiceSettings::Store(mail))
            throw std::runtime_error("the mail settings cannot be stored");
    }
};

void BM_UploadFileAgainstFortyFloorPages(benchmark::State& state)
{
    const ColdPictureCache cold;
    auto album = PhotoAlbum(40);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("album.smt"));
    const QImage page = AlbumPageSnapshot(*album).RenderSlot(0).convertToFormat(QImage::Format_RGB32);
    // The photos are 4000 pixels wide, 280 of the page's 600 units on 3600
    // pixels: the renderer decodes them at half size.
    constexpr int kReduction = 2;
    std::vector<double> floors, tightFloors, works, ratios, tightRatios, busy;
    for (auto _ : state) {
        for (int round = 0; round < 5; ++round) {
            double floor = 0, tight = 0;
            velmora::bench::OnOneCore([&] {
                floor = velmora::bench::Seconds([&] { velmora::bench::DecodePhotosAndEncodePage(photos().bytes, page); });
                tight = velmora::bench::Seconds([&] {
                    velmora::bench::DecodeAtReductionAndEncodePage(photos().paths, kReduction, page, -1);
                });
            });
            const std::clock_t processor = std::clock();
            const double work = velmora::bench::Seconds([&] { benchmark::DoNotOptimize(generate(*album, path)); });
            busy.push_back(double(std::clock() - processor) / CLOCKS_PER_SEC / work);
            floors.push_back(40 * floor);
            tightFloors.push_back(40 * tight);
            works.push_back(work);
            ratios.push_back(work / (40 * floor));
            tightRatios.push_back(work / (40 * tight));
        }
    }
    state.counters["forty_floor_s"] = velmora::bench::Median(floors);
    state.counters["forty_tight_floor_s"] = velmora::bench::Median(tightFloors);
    state.counters["generation_s"] = velmora::bench::Median(works);
    // Against Qt decoding every photo whole and encoding the page.
    state.counters["ratio"] = velmora::bench::Median(ratios);
    // Against the tight floor of the output page benchmark.
    state.counters["tight_ratio"] = velmora::bench::Median(tightRatios);
    state.counters["tight_ratio_min"] = *std::min_element(tightRatios.begin(), tightRatios.end());
    state.counters["tight_ratio_max"] = *std::max_element(tightRatios.begin(), tightRatios.end());
    // The cores the generation kept busy (its processor time over its time):
    // far below the machine's when other work shares it.
    state.counters["cores_busy"] = velmora::bench::Median(busy);
    state.counters["file_mib"] = double(QFileInfo(path).size()) / (1024 * 1024);
}
BENCHMARK(BM_UploadFileAgainstFortyFloorPages)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_UploadAgainstPlainStore(benchmark::State& state)
{
    const ColdPictureCache cold;
    Peers peers;
    auto album = PhotoAlbum(40);
    const QString path = peers.local.filePath(QStringLiteral("album.smt"));
    generate(*album, path);
    std::vector<double> floors, works, ratios;
    bool ok = true;
    for (auto _ : state) {
        for (int round = 0; round < 3; ++round) {
            platform::ProgressState progress;
            progress.running = true;
            const double floor = velmora::bench::Seconds([&] {
                CftpOp ftp(&progress);
                ok = ok && ftp.Connect(0) == 0 && ftp.ChangeDirectory("albumdata") == 0 &&
                     ftp.StoreFile("plain.smt", path) == 0;
            });
            const double work = velmora::bench::Seconds([&] {
                CftpOp ftp(&progress);
                ok = ok && ftp.Connect(0) == 0 &&
                     ftp.UploadAndRename("order.smt", "order.smt.run.part", path, "albumdata") == 0;
            });
            floors.push_back(floor);
            works.push_back(work);
            ratios.push_back(floor / work);
        }
    }
    if (!ok)
        state.SkipWithError("upload failed");
    state.counters["store_s"] = velmora::bench::Median(floors);
    state.counters["upload_s"] = velmora::bench::Median(works);
    state.counters["rate_ratio"] = velmora::bench::Median(ratios);
}
BENCHMARK(BM_UploadAgainstPlainStore)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_SubmissionAgainstGenerationPlusUpload(benchmark::State& state)
{
    velmora::test::ServiceDatabase db;
    if (!db.IsReady()) {
        state.SkipWithError("no database");
        return;
    }
    const ColdPictureCache cold;
    Peers peers;
    auto album = PhotoAlbum(40);
    const QString path = peers.local.filePath(QStringLiteral("album.smt"));
    double generation = 0, upload = 0, submission = 0;
    bool ok = true;
    for (auto _ : state) {
        generation = velmora::bench::Seconds([&] { generate(*album, path); });
        upload = velmora::bench::Seconds([&] {
            platform::ProgressState progress;
            progress.running = true;
            CftpOp ftp(&progress);
            ok = ok && ftp.Connect(0) == 0 && ftp.UploadAndRename("x.smt", "x.smt.p.part", path, "albumdata") == 0;
        });
        OrderUpload job;
        OrderUpload::Request r;
        r.record[U::AccountId] = "zhang@example.com";
        r.record[U::Password] = "Secret7";
        r.record[U::AlbumType] = platform::Gbk("经典相册");
        r.record.pageCount = album->m_pageCount;
        r.album = album.get();
        r.render = renderer(*album);
        r.upload = true;
        platform::ProgressState progress;
        progress.running = true;
        submission = velmora::bench::Seconds([&] { ok = ok && job.Run(r, progress).outcome == OrderUpload::Outcome::Done; });
    }
    if (!ok)
        state.SkipWithError("submission failed");
    state.counters["generation_s"] = generation;
    state.counters["upload_s"] = upload;
    state.counters["submission_s"] = submission;
    state.counters["ratio"] = submission / (generation + upload);
    Env().m_database.reset();
}
BENCHMARK(BM_SubmissionAgainstGenerationPlusUpload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_PeakMemoryByPageCount(benchmark::State& state)
{
    const ColdPictureCache cold;
    QTemporaryDir dir;
    long before = 0, after10 = 0, after40 = 0;
    const auto peakOf = [&](int slotCount) {
        auto album = PhotoAlbum(slotCount, state.range(0) != 0);
        // The peak counts from here: making the test photos and the album
        // is not the generation's.
        std::ofstream("/proc/self/clear_refs") << "5";
        generate(*album, dir.filePath(QStringLiteral("a%1.smt").arg(slotCount)));
        return velmora::bench::PeakKib();
    };
    for (auto _ : state) {
        before = velmora::bench::StatusKib("VmRSS:");
        after10 = peakOf(10);
        after40 = peakOf(40);
    }
    state.counters["start_mib"] = double(before) / 1024;
    state.counters["peak_mib_10_slots"] = double(after10) / 1024;
    state.counters["peak_mib_40_slots"] = double(after40) / 1024;
}
// Argument: 1 when every page has a photo background too.
BENCHMARK(BM_PeakMemoryByPageCount)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    velmora::bench::BenchSetup setup;
    setup.quietMessages = true;
    setup.prepare = [] {
        Env();
        photos();
    };
    return velmora::bench::RunBenchmarks(argc, argv, setup);
}
