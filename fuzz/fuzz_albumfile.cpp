// Reads arbitrary bytes as an album file (into a fresh document) and as a
// thumbnail cache file, so both readers meet damaged input.
#include "document/AlbumFileReader.h"
#include "document/CEnvParam.h"
#include "document/CFolvexDoc.h"
#include "document/ThumbCache.h"
#include "platform/Messages.h"
#include "platform/NamedStorage.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <atomic>
#include <memory>

// Writes each input to one temporary file, then runs the album reader and the thumbnail cache
// reader over it in turn. The application object and the directory are made once and kept for the
// whole run, while the document is new for each input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static const auto app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // Answers each message with its default result, so that no reader waits for a user.
        platform::SetMessageHandler([](const QString&, unsigned type, const QString&) {
            return platform::DefaultResult(type);
        });
        return std::make_unique<QGuiApplication>(argc, argv);
    }();
    static QTemporaryDir dir;

    const QString path = dir.filePath(QStringLiteral("input"));
    {
        // The inner scope closes the file, which flushes its bytes before the readers open it.
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    CEnvParam& env = Env();
    {
        CFolvexDoc doc;
        // Set anew for each input, so that no state carries over from the last one.
        env.m_progress.running = true;
        env.m_progress.keepGoing = true;
        env.m_loadFailed = false;
        const std::atomic<bool> keepGoing{true};
        AlbumFileReader(doc).ReadAlbumFile(path, keepGoing);
        env.m_progress.running = false;

        std::vector<int> missing{1, 1};
        std::vector<std::string> streams(2);
        ReadThumbCacheFile(path, {"a", "b"}, missing, streams, doc.GetWorkingStorage());
    }
    return 0;
}
