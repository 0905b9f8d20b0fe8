#include "AlbumFixtures.h"
#include "KilledChild.h"
#include "MessageRecorder.h"

#include "document/AlbumFileDialogs.h"
#include "document/AlbumFileReader.h"

#include <QDir>

#include <gtest/gtest.h>

#include <map>
#include <random>

using namespace doctest;

namespace {

// The generation of an album as the runs name it ("gen 12"); 0 for any other.
int generationOf(const std::string& albumName)
{
    return albumName.rfind("gen ", 0) == 0 ? std::atoi(albumName.c_str() + 4) : 0;
}

// One run of the program: starts (recovering what a killed run left), then
// autosaves and saves its album over and over, a new generation each time,
// until it is killed. It tells the parent what it started with ("R<gen>")
// and each autosave and save that completed ("A<gen>", "S<gen>"); what it
// was doing when killed is the last word it began ("r", "a", "s").
void savingRun(const QString& albumPath, int firstGeneration)
{
    auto say = [](const QByteArray& word) { velmora::test::SendToParent(word + '\n'); };
    SetAlbumFileDialogs(nullptr);
    say("r");
    CFolvexDoc doc;
    if (!doc.OnNewDocument())
        return; // the campaign finds this run silent
    const bool recovered = doc.m_state == CFolvexDoc::StateOpened;
    say("R" + QByteArray::number(recovered ? generationOf(doc.GetAlbum()->m_albumName) : 0));
    if (!recovered) {
        doc.GetWorkingStorage()->CreateStream("p.jpg")->write(JpegBytes(Qt::green, 800, 600));
        for (int slot = 1; slot < doc.GetAlbum()->GetSlotCount() && slot <= 8; ++slot)
            PutPage(*doc.GetAlbum(), slot, Photo("p.jpg", kImageFromStorage));
    }
    for (int generation = firstGeneration;; ++generation) {
        const QByteArray g = QByteArray::number(generation);
        doc.GetAlbum()->m_albumName = "gen " + g.toStdString();
        doc.SetModifiedFlag(true);
        say("a");
        if (doc.WriteAutosave(albumPath))
            say("A" + g);
        if (generation % 3 == 0) {
            say("s");
            if (doc.OnSaveDocument(albumPath))
                say("S" + g);
        }
    }
}

// The generation the album file holds: 0 when there is none, -1 when it
// does not read.
int fileGeneration(const QString& path)
{
    if (!QFileInfo::exists(path))
        return 0;
    CFolvexDoc doc;
    const std::atomic<bool> keepGoing{true};
    AlbumFileReader reader(doc);
    if (reader.ReadAlbumFile(path, keepGoing) != platform::IDOK || reader.Failed())
        return -1;
    return generationOf(doc.GetAlbum()->m_albumName);
}

} // namespace

// Runs of the program killed at random moments of their start (the
// recovery), autosave and save: the next start always offers the newest
// work that a run completed, as its autosave or in its album file.
// VELMORA_KILL_TRIALS sets the number of runs (a short campaign by default).
TEST(KillCampaign, EveryKilledRunLeavesItsAlbumOrItsAutosaveForTheNextStart)
{
    Env().m_chooseAlbumTypeAtStart = 0;
    Env().m_settingsRead = 0;
    velmora::test::ScopedCacheHome home;
    velmora::test::MessageRecorder messages;
    QTemporaryDir albums;
    const QString albumPath = albums.filePath("a.vlm");
    const int trials = qEnvironmentVariableIsSet("VELMORA_KILL_TRIALS") ? qEnvironmentVariableIntValue("VELMORA_KILL_TRIALS") : 12;
    const unsigned seed = std::random_device()();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);

    int completed = 0; // the newest generation any run said it autosaved or saved
    std::map<char, int> killedWhile;
    for (int trial = 1; trial <= trials; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        const int inFile = fileGeneration(albumPath);
        ASSERT_GE(inFile, 0) << "the album file does not read";
        // Half the kills in the first moments, where the recovery runs.
        const int upTo = trial % 2 ? 60000 : 400000;
        const auto delay = std::chrono::microseconds(std::uniform_int_distribution<int>(0, upTo)(random));
        const velmora::test::ChildRun run =
            velmora::test::RunAndKillAfter([&] { savingRun(albumPath, trial * 1000); }, delay);
        ASSERT_TRUE(run.killed);
        char last = '-';
        for (const QByteArray& word : run.sent.split('\n')) {
            if (word.isEmpty())
                continue;
            const int generation = word.mid(1).toInt();
            if (word[0] == 'R') {
                EXPECT_GE(std::max(generation, inFile), completed) << "the start lost the newest work";
            }
            if (word[0] == 'A' || word[0] == 'S')
                completed = std::max(completed, generation);
            if (QByteArray("ras").contains(word[0]))
                last = word[0];
        }
        ++killedWhile[last];
    }
    CFolvexDoc next;
    ASSERT_TRUE(next.OnNewDocument());
    const int offered = next.m_state == CFolvexDoc::StateOpened ? generationOf(next.GetAlbum()->m_albumName) : 0;
    EXPECT_GE(std::max(offered, fileGeneration(albumPath)), completed);
    std::cout << trials << " runs killed: " << killedWhile['-'] << " before starting, " << killedWhile['r']
              << " while starting, " << killedWhile['a'] << " while autosaving, " << killedWhile['s']
              << " while saving" << std::endl;
}
