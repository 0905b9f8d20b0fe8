// Throughput of the FTP and HTTP clients over loopback against real servers
// (pyftpdlib, nginx), beside `cp` of the same 200 MB file.
#include "FtpServer.h"
#include "HttpServer.h"

#include "document/CEnvParam.h"
#include "online/CftpOp.h"
#include "online/HttpClient.h"
#include "platform/ProgressState.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr qint64 kSize = 200LL * 1024 * 1024;

bool makeFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray block(1024 * 1024, 0);
    // The product wraps at 32 bits and its top byte is kept, so the block starts 0, 158, 60
    // instead of holding one repeated value.
    for (int i = 0; i < block.size(); ++i)
        block[i] = static_cast<char>((i * 2654435761u) >> 24);
    // kSize is a whole number of blocks, 200 of 1 MiB, so the file ends at exactly kSize. Another
    // block size would have to divide it too, or the file would be longer than finish() counts.
    for (qint64 written = 0; written < kSize; written += block.size())
        if (file.write(block) != block.size())
            return false;
    // QFile::copy hands these permissions on to the copies, so a server process under another
    // account can read them.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    return true;
}

struct Servers {
    velmora::test::FtpServer ftp;
    velmora::test::HttpServer http;
    QTemporaryDir local;
    bool ready = false;
    Servers()
    {
        // The chain stops at the first failure, so nothing is written unless both servers run.
        // QFile::copy returns false when the target exists, which also leaves ready false.
        ready = ftp.IsRunning() && http.IsRunning() && makeFile(local.path() + "/source.bin") &&
                QFile::copy(local.path() + "/source.bin", ftp.Root() + "/served.bin") &&
                QFile::copy(local.path() + "/source.bin", http.Root() + "/served.bin");
        QFile::setPermissions(http.Root() + "/served.bin", QFileDevice::ReadOwner | QFileDevice::ReadOther);
        tagSYSTEMINFO info;
        info.server0Address = "127.0.0.1:" + std::to_string(ftp.Port());
        info.server0Login = velmora::test::FtpServer::kUser;
        info.server0Password = velmora::test::FtpServer::kPassword;
        Env().m_systemInfo = info;
    }
};

Servers& servers()
{
    // Built on the first call and shared by all benchmarks. Each calls this before its timing
    // loop, so starting the servers and writing 200 MiB is not timed.
    static Servers instance;
    return instance;
}

void finish(benchmark::State& state, bool ok)
{
    if (!ok)
        state.SkipWithError("transfer failed");
    // Called after the loop, when the iteration count is final: three iterations give 600 MiB,
    // divided by the measured time for the rate.
    state.SetBytesProcessed(state.iterations() * kSize);
}

void BM_CopyFloor(benchmark::State& state)
{
    Servers& s = servers();
    bool ok = s.ready;
    for (auto _ : state) {
        QFile::remove(s.local.path() + "/copy.bin");
        // Once ok is false the remaining iterations skip the copy, and finish() reports an error
        // in place of a rate.
        ok = ok && QProcess::execute(QStringLiteral("cp"),
                                     {s.local.path() + "/source.bin", s.local.path() + "/copy.bin"}) == 0;
    }
    finish(state, ok);
}

// Arg 0 uploads the file, arg 1 downloads it.
void BM_Ftp(benchmark::State& state)
{
    Servers& s = servers();
    const bool upload = state.range(0) == 0;
    state.SetLabel(upload ? "upload" : "download");
    platform::ProgressState progress;
    progress.running = true;
    bool ok = s.ready;
    for (auto _ : state) {
        // A new client for each iteration, so connecting is part of the measured time.
        CftpOp ftp(&progress);
        ok = ok && ftp.Connect(0) == 0 &&
             (upload ? ftp.StoreFile("upload.bin", s.local.path() + "/source.bin")
                     : ftp.RetrieveFile("served.bin", s.local.path() + "/ftp.bin", true)) == 0;
    }
    finish(state, ok);
}

void BM_HttpDownloadSegments(benchmark::State& state)
{
    Servers& s = servers();
    bool ok = s.ready;
    for (auto _ : state) {
        platform::ProgressState progress;
        tagHTTPREQUEST request;
        request.url = s.http.Url(QStringLiteral("served.bin")).toStdString();
        request.localPath = s.local.path() + "/http.bin";
        request.progress = &progress;
        ok = ok && HttpDownload(request) == 0;
    }
    finish(state, ok);
}

} // namespace

// Real time is needed because cp and the servers work in other processes, whose processor time
// would not be counted here.
BENCHMARK(BM_CopyFloor)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Ftp)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_HttpDownloadSegments)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
