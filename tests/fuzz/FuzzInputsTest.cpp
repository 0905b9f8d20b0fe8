#include "FuzzReaders.h"

#include "document/RecoveryList.h"
#include "platform/AppPaths.h"
#include "platform/BackgroundDelete.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

const char* const kReaders[] = {"albumfile", "archive", "records", "envparam", "calparam", "texturepack", "viewerfile"};

QStringList filesIn(const QString& folder)
{
    QStringList files;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name))
        files << dir.filePath(name);
    return files;
}

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool read(const std::string& reader, const QByteArray& bytes)
{
    return FuzzReaderNamed(reader)(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
}

// What a reader may not leave: storages, recovery entries, files set aside.
void expectNothingLeft()
{
    EXPECT_TRUE(RecoveryList().ReadEntries().empty());
    platform::WaitForBackgroundDeletes(); // released storages are deleted on a thread
    EXPECT_TRUE(QDir(platform::paths::PrivateTempDir()).entryList({"storage-*", "scratch-*"}, QDir::Dirs).isEmpty());
    EXPECT_TRUE(QDir(platform::paths::ConfigDir()).entryList(QDir::Files).isEmpty());
}

} // namespace

TEST(FuzzInputs, EveryReaderHasSeedsThatItAccepts)
{
    for (const char* reader : kReaders) {
        const QStringList seeds = filesIn(QStringLiteral(VELMORA_FUZZ_CORPUS_DIR "/") + reader);
        EXPECT_FALSE(seeds.isEmpty()) << reader;
        for (const QString& seed : seeds) {
            SCOPED_TRACE(seed.toStdString());
            EXPECT_TRUE(read(reader, bytesOf(seed)));
            expectNothingLeft();
        }
    }
}

TEST(FuzzInputs, InputsThatOnceFailedAreRefusedCleanly)
{
    // tests/fixtures/fuzz/<reader>/: what a fuzz run found, each file once a
    // crash, a hang or a sanitizer report. An empty folder would let this
    // pass while it replays nothing.
    int replayed = 0;
    for (const char* reader : kReaders) {
        for (const QString& input : filesIn(QStringLiteral(VELMORA_FIXTURES_DIR "/fuzz/") + reader)) {
            SCOPED_TRACE(input.toStdString());
            read(reader, bytesOf(input));
            expectNothingLeft();
            ++replayed;
        }
    }
    EXPECT_GT(replayed, 0) << "no input in " VELMORA_FIXTURES_DIR "/fuzz/<reader>/";
}

TEST(FuzzInputs, SeedsCutShortLeaveNothingBehind)
{
    // Every seed cut short at a few places, as a crash or a full disk leaves
    // files.
    for (const char* reader : kReaders) {
        for (const QString& seed : filesIn(QStringLiteral(VELMORA_FUZZ_CORPUS_DIR "/") + reader)) {
            const QByteArray whole = bytesOf(seed);
            for (const qsizetype cut : {qsizetype(0), whole.size() / 3, whole.size() - 1}) {
                SCOPED_TRACE(seed.toStdString() + " cut at " + std::to_string(cut));
                read(reader, whole.left(cut));
                expectNothingLeft();
            }
        }
    }
}
