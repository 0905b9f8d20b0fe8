/*
 * Exercises how CEnvParam loads, saves and resets its settings, through the settings file, the
 * settings store and the shared Env() object. The file holds a binary record read in a fixed
 * order, while some options live as text values under kKey. That state outlives a test, so the
 * fixture class clears it before and after each one. Most tests prepare a file or store value,
 * disturb Env(), call a load, save or reset, then check the fields and what is left on disk.
 */
#include "document/CEnvParam.h"
#include "imaging/DecodedPictureCache.h"
#include "document/DocumentSettingsSource.h"

#include "platform/Archive.h"
#include "platform/Gbk.h"
#include "platform/SettingsStore.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

const QString kKey = QString::fromLatin1(CEnvParam::kSettingsKey);

QByteArray fixture()
{
    QFile f(QStringLiteral(VELMORA_FIXTURES_DIR "/document/envparam-old.env"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

// Truncate drops longer earlier content, and the file closes as f goes out of scope, before the
// caller loads it.
void writeSettingsFile(const QByteArray& bytes)
{
    QFile f(CEnvParam::SettingsFilePath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QStringList damagedCopies()
{
    return QDir(QFileInfo(CEnvParam::SettingsFilePath()).path())
        .entryList({QStringLiteral("envparam.env.damaged-*")}, QDir::Files);
}

// The fixture with its undo count, grid step, nudge step and page-turn speed
// replaced (offsets of the hand-made file).
QByteArray withNumbers(int undoCount, int gridStep, int nudge, int speed)
{
    QByteArray bytes = fixture();
    // Copies the int in host byte order, which fits the record's low-byte-first layout on a
    // little-endian machine.
    auto put = [&](int offset, int v) { memcpy(bytes.data() + offset, &v, 4); };
    // The seven folders take 84 bytes: "c:\photos0\" is 11 characters plus a length byte, and 7 x
    // 12 = 84. Marker and render quality fill the next 8 bytes, so the undo count starts at 92.
    put(84 + 8, undoCount);
    // After the five account strings ("user", "plain pw ", "1", "ag", "cd").
    const int afterAccount = 84 + 12 + 5 + 10 + 2 + 3 + 3;
    // Each account string counts its text plus a length byte, which makes this offset 84 + 12 + 23
    // = 119. Auto-use, ruler and grid lie between speed and grid step, so the step is 16 bytes on
    // at 135 and the nudge at 139.
    put(afterAccount, speed);
    put(afterAccount + 16, gridStep);
    put(afterAccount + 20, nudge);
    return bytes;
}

// Gives each test the same start: Env() as constructed, no store values under the two keys, no
// settings file and no damaged copies. Cleaning beforehand also covers leftovers of a run that
// stopped midway.
class EnvSettingsTest : public testing::Test {
protected:
    void SetUp() override { clean(); }
    void TearDown() override { clean(); }
    void clean()
    {
        Env().ResetToConstructed();
        platform::SettingsStore::Remove(kKey);
        platform::SettingsStore::Remove(QString::fromLatin1(CEnvParam::kPathKey));
        // ReadOnlyFileIsNotReplaced leaves the file write-protected, and some platforms refuse to
        // remove such a file.
        QFile::setPermissions(CEnvParam::SettingsFilePath(), QFile::ReadOwner | QFile::WriteOwner);
        QFile::remove(CEnvParam::SettingsFilePath());
        for (const QString& name : damagedCopies())
            QFile::remove(QFileInfo(CEnvParam::SettingsFilePath()).path() + '/' + name);
    }
};

// The last group of checks shows bad numbers being replaced while the rest of the record is kept
// and the load still returns 1.
TEST_F(EnvSettingsTest, HandMadeFileLoadsInFieldOrder)
{
    writeSettingsFile(fixture());
    CEnvParam& env = Env();
    EXPECT_EQ(env.LoadSettingsFile(), 1);
    EXPECT_EQ(env.m_settingsRead, 1);
    EXPECT_EQ(env.m_folders[0], "c:\\photos0\\");
    EXPECT_EQ(env.m_folders[6], "c:\\photos6\\");
    EXPECT_EQ(env.m_renderQuality, 2);
    EXPECT_EQ(env.m_accountId, "user");
    EXPECT_EQ(env.m_accountPassword, "plain pw"); // an earlier version's clear text, trimmed
    EXPECT_EQ(env.m_accountType, "1");
    EXPECT_EQ(env.m_serviceAgent, "ag");
    EXPECT_EQ(env.m_agentCode, "cd");
    EXPECT_EQ(env.m_autoUseAccount, 0);
    EXPECT_EQ(env.m_useRuler, 1);
    EXPECT_EQ(env.m_useGrid, 1);
    EXPECT_EQ(env.m_reservedSetting, 1);
    EXPECT_EQ(env.m_templateSet, 3);
    EXPECT_EQ(env.m_sendOrderByMail, 1);
    EXPECT_EQ(env.m_allowFlyPageEdit, 1);
    EXPECT_EQ(env.m_lastDocProperties[0], "p0");
    EXPECT_EQ(env.m_lastDocProperties[6], "p6");
    EXPECT_EQ(env.m_reservedStrings[1], "r2");
    const tagALBUMTYPE& t = env.m_lastAlbumType;
    EXPECT_EQ(t.name, platform::Gbk("8寸台历"));
    EXPECT_EQ(t.singlePage, 1);
    EXPECT_EQ(t.binding, 6);
    EXPECT_EQ(t.spreadEditAllowed, 1);
    EXPECT_EQ(t.description, "d");
    EXPECT_EQ(t.coverWidening, 5);
    EXPECT_EQ(t.softCoverAllowance, 3);
    EXPECT_EQ(t.basePageCount, 26);
    EXPECT_EQ(t.basePrice, 99);
    EXPECT_EQ(t.spineThickness, 12);
    EXPECT_EQ(t.pageWidth, 203.2f);
    EXPECT_EQ(t.pageHeight, 152.4f);
    EXPECT_EQ(t.reservedWidth, 60);
    EXPECT_EQ(t.reservedHeight, 20);
    EXPECT_EQ(t.dpiX, 300.0f);
    EXPECT_EQ(t.dpiY, 300.0f);
    // The out-of-range values of the fixture.
    EXPECT_EQ(env.m_undoCount, 5);
    EXPECT_EQ(env.m_undoDepth, 5);
    EXPECT_EQ(env.m_gridStep, 100);
    EXPECT_EQ(env.m_nudgeStep, 1);
    EXPECT_EQ(env.m_pageTurnSpeed, 15);
}

// Out of range means back to the default, not to the nearest limit: an undo count of 101 becomes
// 5, not 100. The rows touch each limit and pass beyond it, which gives the accepted ranges: undo
// count 1 to 100, grid step 10 to 10000, nudge 1 to 100, page-turn speed 5 to 30.
TEST_F(EnvSettingsTest, LoadClampsOutOfRangeValues)
{
    struct Case {
        int undoCount, gridStep, nudge, speed;
        int wantUndo, wantGrid, wantNudge, wantSpeed;
    };
    const Case cases[] = {
        {1, 5, 0, 31, 5, 100, 1, 15},
        {2, 10, 1, 5, 2, 10, 1, 5},
        {100, 10000, 100, 30, 100, 10000, 100, 30},
        {101, 10001, 101, 4, 5, 100, 1, 15},
        {-3, -20, -1, -15, 5, 100, 1, 15},
        {50, 9, 7, 20, 50, 100, 7, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.undoCount << ' ' << c.gridStep << ' ' << c.nudge << ' ' << c.speed);
        Env().ResetToConstructed();
        writeSettingsFile(withNumbers(c.undoCount, c.gridStep, c.nudge, c.speed));
        ASSERT_EQ(Env().LoadSettingsFile(), 1);
        EXPECT_EQ(Env().m_undoCount, c.wantUndo);
        EXPECT_EQ(Env().m_undoDepth, c.wantUndo);
        EXPECT_EQ(Env().m_gridStep, c.wantGrid);
        EXPECT_EQ(Env().m_nudgeStep, c.wantNudge);
        EXPECT_EQ(Env().m_pageTurnSpeed, c.wantSpeed);
    }
}

// A file that ends early must not be half used: the load returns 0, the fields fall back, and the
// bytes move to a file with a damaged name.
TEST_F(EnvSettingsTest, TruncatedFileIsMovedAsideAndDefaultsUsed)
{
    const QByteArray full = fixture();
    // The cuts fall at different depths: nothing, a lone length byte, inside the second folder,
    // just after the folders, inside the ruler flag (bytes 127 to 130), and one byte short of
    // complete.
    for (int cut : {0, 1, 20, 84, 130, int(full.size()) - 1}) {
        SCOPED_TRACE(cut);
        // Removes the damaged copy of the previous cut, which the count of exactly one below
        // depends on.
        clean();
        CEnvParam& env = Env();
        // Marks with different fates: the grid step goes back to 100, while the account type and
        // the seventh zoom factor must survive the failed read.
        env.m_accountType = "9";
        env.m_gridStep = 42;
        env.m_zoomFactors[6] = 7.0f;
        const QString start = env.m_startFolder;
        const QString program = env.m_programFolder;
        writeSettingsFile(full.left(cut));

        EXPECT_EQ(env.LoadSettingsFile(), 0);
        EXPECT_EQ(env.m_settingsRead, 0);
        EXPECT_EQ(env.m_gridStep, 100);
        EXPECT_EQ(env.m_folders[0], "c:\\");
        EXPECT_EQ(env.m_zoomFactors[6], 7.0f);
        // What the reset leaves alone is not left half read either.
        EXPECT_EQ(env.m_accountType, "9");
        // With only the last byte missing, the file's template set of 3 has already been passed;
        // the member must still show 1.
        EXPECT_EQ(env.m_templateSet, 1);
        EXPECT_EQ(env.m_sendOrderByMail, 0);
        EXPECT_EQ(env.m_allowFlyPageEdit, 0);
        EXPECT_EQ(env.m_lastDocProperties[0], "");
        EXPECT_EQ(env.m_reservedStrings[1], "");
        EXPECT_EQ(env.m_lastAlbumType.name, "");
        EXPECT_EQ(env.m_lastAlbumType.pageWidth, 0.0f);
        EXPECT_EQ(env.m_startFolder, start);
        EXPECT_EQ(env.m_programFolder, program);
        EXPECT_FALSE(QFile::exists(CEnvParam::SettingsFilePath()));
        const QStringList kept = damagedCopies();
        ASSERT_EQ(kept.size(), 1);
        QFile copy(QFileInfo(CEnvParam::SettingsFilePath()).path() + '/' + kept[0]);
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        EXPECT_EQ(copy.readAll(), full.left(cut));
    }
    // The next save writes a complete file again.
    EXPECT_EQ(Env().SaveSettings(), 1);
    Env().ResetToConstructed();
    EXPECT_EQ(Env().LoadSettingsFile(), 1);
}

// Returns 0 like a damaged file does, but there is nothing to move aside, so no copy may appear.
TEST_F(EnvSettingsTest, MissingFileReadsNothing)
{
    EXPECT_EQ(Env().LoadSettingsFile(), 0);
    EXPECT_EQ(Env().m_settingsRead, 0);
    EXPECT_TRUE(damagedCopies().isEmpty());
}

class FakeDocument : public DocumentSettingsSource {
public:
    std::array<std::string, 7> SettingsDocumentProperties() const override
    {
        return {"title", "subject", "author", "org", "cat", "keys", platform::Gbk("备注")};
    }
    tagALBUMTYPE SettingsAlbumType() const override
    {
        tagALBUMTYPE t;
        t.name = platform::Gbk("自定义画册");
        t.pageWidth = 210.0f;
        t.binding = 3;
        return t;
    }
};

TEST_F(EnvSettingsTest, SaveCreatesTheFileWithTheDocumentsStateAndProtectedPassword)
{
    CEnvParam& env = Env();
    FakeDocument doc;
    // The save asks this object for the properties and album type, not the m_last members of env.
    // The pointer refers to a local, so doc has to live until the save is done.
    env.m_pDocumentSettings = &doc;
    env.m_accountPassword = "hunter2pw";
    env.m_nudgeStep = 9;
    ASSERT_FALSE(QFile::exists(CEnvParam::SettingsFilePath()));
    EXPECT_EQ(env.SaveSettings(), 1);

    QFile f(CEnvParam::SettingsFilePath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_FALSE(bytes.contains("hunter2"));
    EXPECT_TRUE(bytes.contains("title"));

    env.ResetToConstructed();
    EXPECT_EQ(env.LoadSettingsFile(), 1);
    EXPECT_EQ(env.m_accountPassword, "hunter2pw");
    EXPECT_EQ(env.m_nudgeStep, 9);
    EXPECT_EQ(env.m_lastDocProperties[6], platform::Gbk("备注"));
    EXPECT_EQ(env.m_lastAlbumType.name, platform::Gbk("自定义画册"));
    EXPECT_EQ(env.m_lastAlbumType.pageWidth, 210.0f);
    EXPECT_EQ(env.m_lastAlbumType.binding, 3);

    EXPECT_EQ(platform::SettingsStore::GetString(kKey, "IMAGELISTRATE"), "2.0");
    EXPECT_EQ(platform::SettingsStore::GetString(kKey, "LAYOUTMODE"), "0");
    EXPECT_EQ(platform::SettingsStore::GetString(kKey, "SHOWPAGEBUTTON"), "1");
}

// A part that fails turns the result to 0 but does not stop the settings file from being written.
// Each case breaks one part, saves, mends it and saves again.
TEST_F(EnvSettingsTest, SaveSaysSoWhenAPartCouldNotBeWritten)
{
    const QString blocker = QFileInfo(CEnvParam::SettingsFilePath()).path() + "/not-a-folder";
    struct Case {
        const char* what;
        std::function<void()> block;
        std::function<void()> unblock;
    };
    const Case cases[] = {
        {"calendar parameters",
         [] {
             // A folder at the file's path makes it impossible to open for writing. A plain file
             // there has to go first, or mkpath could not create the folder.
             QFile::remove(CEnvParam::CalendarParamsFilePath());
             QDir().mkpath(CEnvParam::CalendarParamsFilePath());
         },
         [] { QDir().rmdir(CEnvParam::CalendarParamsFilePath()); }},
        {"registry values",
         [&] {
             // An ordinary file stands where the store's parent folder would be, so the ini file
             // below it cannot be created.
             QFile f(blocker);
             f.open(QIODevice::WriteOnly);
             platform::SettingsStore::SetFilePath(blocker + "/Velmora.ini");
         },
         [&] {
             platform::SettingsStore::SetFilePath({});
             QFile::remove(blocker);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(CEnvParam::SettingsFilePath());
        c.block();
        // EXPECT and not ASSERT, so that unblock still runs after a failure.
        EXPECT_EQ(Env().SaveSettings(), 0);
        c.unblock();
        // The parts that could be written were.
        EXPECT_TRUE(QFile::exists(CEnvParam::SettingsFilePath()));
        EXPECT_EQ(Env().SaveSettings(), 1);
    }
}

TEST_F(EnvSettingsTest, ReadOnlyFileIsNotReplaced)
{
    writeSettingsFile(fixture());
    QFile::setPermissions(CEnvParam::SettingsFilePath(), QFile::ReadOwner | QFile::ReadUser);
    // Write protection is respected: the save reports 0, and the comparison below would also catch
    // a new file swapped in under the same name.
    EXPECT_EQ(Env().SaveSettings(), 0);
    QFile f(CEnvParam::SettingsFilePath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), fixture());
}

// PATH is stored without a closing slash and m_programFolder gets one added, which lets a file
// name be appended directly.
TEST_F(EnvSettingsTest, PathValueReplacesTheProgramFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(platform::SettingsStore::SetString(QString::fromLatin1(CEnvParam::kPathKey), "PATH", dir.path()));
    // No user file: the program folder's file is read.
    QFile f(dir.path() + "/envparam.env");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(fixture());
    f.close();
    EXPECT_EQ(Env().LoadSettingsFile(), 1);
    EXPECT_EQ(Env().m_programFolder, dir.path() + '/');
    EXPECT_EQ(Env().m_accountId, "user");
}

// Where the wanted style differs from the start style, a store value that was ignored would fail;
// the trailing letter in "19x" does not stop it from giving 1. Rates from 1.0 to 3.0 are taken
// with both ends included; 0.5, 3.1 and text end at 2.0.
TEST_F(EnvSettingsTest, InterfaceStyleAndThumbnailRateValues)
{
    struct Case {
        const char* interfaceStyle;
        const char* rate;
        int startStyle;
        int wantStyle;
        float wantRate;
    };
    const Case cases[] = {
        {"10", "0.5", 1, 0, 2.0f},
        {"11", "1.0", 0, 1, 1.0f},
        {"12", "3.0", 0, 1, 3.0f},
        {"5", "3.1", 0, 0, 2.0f},
        {"19x", "2.5", 0, 1, 2.5f},
        {"abc", "x", 0, 0, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.interfaceStyle);
        Env().ResetToConstructed();
        Env().m_interfaceStyle = c.startStyle;
        ASSERT_TRUE(platform::SettingsStore::SetString(kKey, "INTERFACESTYLE", c.interfaceStyle));
        ASSERT_TRUE(platform::SettingsStore::SetString(kKey, "IMAGELISTRATE", c.rate));
        EXPECT_EQ(Env().LoadAtStartup(), 1);
        EXPECT_EQ(Env().m_interfaceStyle, c.wantStyle);
        EXPECT_EQ(Env().m_thumbSizeRate, c.wantRate);
    }
}

TEST_F(EnvSettingsTest, OtherRegistryValuesAndTheirLengthLimit)
{
    ASSERT_TRUE(platform::SettingsStore::SetString(kKey, "LAYOUTMODE", "1"));
    ASSERT_TRUE(platform::SettingsStore::SetString(kKey, "SHOWPAGEBUTTON", "0"));
    ASSERT_TRUE(platform::SettingsStore::SetString(kKey, "STARTSELECTALBUM", "0"));
    ASSERT_TRUE(platform::SettingsStore::SetString(kKey, "UPDATEDATE", QString(259, '7')));
    Env().LoadAtStartup();
    EXPECT_EQ(Env().m_thumbListAtTop, 1);
    EXPECT_EQ(Env().m_showPageButtons, 0);
    EXPECT_EQ(Env().m_chooseAlbumTypeAtStart, 0);
    EXPECT_EQ(Env().m_updateDate, std::string(259, '7'));

    Env().ResetToConstructed();
    // One character over the limit of 259: the whole value is refused and the built-in date stays,
    // rather than a cut-off text.
    ASSERT_TRUE(platform::SettingsStore::SetString(kKey, "UPDATEDATE", QString(260, '7')));
    Env().LoadAtStartup();
    EXPECT_EQ(Env().m_updateDate, "2012/06/08");
}

// The value counts mebibytes and the budget bytes: "64" becomes 64 << 20 = 67108864. "8" and
// "100000" are out of range and leave the budget at 512 MiB.
TEST_F(EnvSettingsTest, PictureCacheBudgetInMebibytesWithinItsRange)
{
    DecodedPictureCache& cache = DecodedPictureCache::Instance();
    const struct {
        const char* value;
        int64_t want;
    } cases[] = {{"512", 512LL << 20}, {"8", 512LL << 20}, {"100000", 512LL << 20}, {"64", 64LL << 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        ASSERT_TRUE(platform::SettingsStore::SetString(kKey, "PICTURECACHEMB", c.value));
        Env().LoadAtStartup();
        EXPECT_EQ(cache.Budget(), c.want);
    }
    // The cache is a single shared object that clean() does not touch, so the default goes back by
    // hand.
    cache.SetBudget(DecodedPictureCache::kDefaultBudgetBytes);
}

TEST_F(EnvSettingsTest, WriteRegistrySettingsWritesTheOtherStyle)
{
    CEnvParam& env = Env();
    env.m_chooseAlbumTypeAtStart = 0;
    env.WriteRegistrySettings(0, 0);
    EXPECT_EQ(platform::SettingsStore::GetString(kKey, "STARTSELECTALBUM"), "0");
    EXPECT_FALSE(platform::SettingsStore::HasValue(kKey, "INTERFACESTYLE"));
    EXPECT_FALSE(platform::SettingsStore::HasValue(kKey, "UPDATEPACKVERSION"));

    env.m_updatePackVersion = 8;
    // What is written is the style to switch to, as 10 plus its number: "10" here, which loads as
    // 0, and from 0 the next call writes "11".
    env.WriteRegistrySettings(1, 1);
    EXPECT_EQ(platform::SettingsStore::GetString(kKey, "INTERFACESTYLE"), "10");
    EXPECT_EQ(platform::SettingsStore::GetString(kKey, "UPDATEPACKVERSION"), "8");
    env.ResetToConstructed();
    env.LoadAtStartup();
    EXPECT_EQ(env.m_interfaceStyle, 0);
    env.WriteRegistrySettings(1, 0);
    EXPECT_EQ(platform::SettingsStore::GetString(kKey, "INTERFACESTYLE"), "11");
}

TEST_F(EnvSettingsTest, WriteRegistryStringTakesGbkTextAndRefusesNull)
{
    EXPECT_NE(WriteRegistryString(kKey, "UPDATED", nullptr), 0);
    EXPECT_FALSE(platform::SettingsStore::HasValue(kKey, "UPDATED"));
    EXPECT_EQ(WriteRegistryString(kKey, "UPDATED", "1"), 0);
    EXPECT_EQ(platform::SettingsStore::GetString(kKey, "UPDATED"), "1");

    // Text goes in as the model holds it and comes back the same.
    const std::string date = platform::Gbk("2013年1月5日");
    EXPECT_EQ(WriteRegistryString(kKey, "UPDATEDATE", date.c_str()), 0);
    Env().LoadAtStartup();
    EXPECT_EQ(Env().m_updateDate, date);
}

// ResetDefaults restores only part of the object: account type, template set, fly-page flag,
// document properties, album type and start folder are left as they were.
TEST_F(EnvSettingsTest, ResetDefaultsKeepsWhatItDoesNotOwn)
{
    CEnvParam& env = Env();
    env.m_zoomFactors = {9, 9, 9, 9, 9, 9, 9};
    env.m_accountType = "2";
    env.m_templateSet = 4;
    env.m_allowFlyPageEdit = 1;
    env.m_lastDocProperties[0] = "kept";
    env.m_lastAlbumType.name = "kept";
    env.m_accountPassword = "x";
    env.m_gridStep = 33;
    env.m_undoDepth = 9;
    env.m_streamNames = {"a"};
    env.m_startFolder = "/start/";
    env.ResetDefaults();
    // Only the first five factors have defaults; the last two keep the 9 set above, as the 7.0f
    // does in the truncated-file test.
    const std::array<float, 7> zoom{1.0f, 1.0f, 1.5f, 2.5f, 3.5f, 9.0f, 9.0f};
    EXPECT_EQ(env.m_zoomFactors, zoom);
    EXPECT_EQ(env.m_accountType, "2");
    EXPECT_EQ(env.m_templateSet, 4);
    EXPECT_EQ(env.m_allowFlyPageEdit, 1);
    EXPECT_EQ(env.m_lastDocProperties[0], "kept");
    EXPECT_EQ(env.m_lastAlbumType.name, "kept");
    EXPECT_EQ(env.m_accountPassword, "");
    EXPECT_EQ(env.m_gridStep, 100);
    EXPECT_EQ(env.m_undoDepth, 5);
    EXPECT_TRUE(env.m_streamNames.empty());
    EXPECT_EQ(env.m_startFolder, "/start/");
}

// The members up to the screen resolution start with values other than their defaults, so an
// assignment missing from ResetDefaults fails here. The ones set after them must come through
// unchanged.
TEST_F(EnvSettingsTest, ResetDefaultsSetsEveryPersistedValue)
{
    CEnvParam& env = Env();
    env.m_settingsMarker = 0;
    env.m_folders.fill("d:\\x\\");
    env.m_accountId = "id";
    env.m_serviceAgent = "ag";
    env.m_agentCode = "cd";
    env.m_libraryPictureMode = 2;
    env.m_renderQuality = 3;
    env.m_nudgeStep = 8;
    env.m_autoUseAccount = 0;
    env.m_reservedSetting = 0;
    env.m_undoCount = 40;
    env.m_useGrid = 1;
    env.m_useRuler = 1;
    env.m_changedSinceAutosave = 1;
    env.m_pageTurnSpeed = 25;
    env.m_currentPageSlot = 4;
    env.m_oldNames = {"o"};
    env.m_tempFiles = {"/tmp/t"};
    env.m_thumbListAtTop = 1;
    env.m_singlePageArrangement = 1;
    env.m_screenDpiX = 120.0f;
    env.m_screenDpiY = 144.0f;
    // Not its to reset.
    env.m_sendOrderByMail = 1;
    env.m_reservedStrings = {"r1", "r2"};
    env.m_programFolder = "/program/";
    env.m_interfaceStyle = 0;
    env.ResetDefaults();

    EXPECT_EQ(env.m_settingsMarker, 1);
    for (const std::string& folder : env.m_folders)
        EXPECT_EQ(folder, "c:\\");
    EXPECT_EQ(env.m_accountId, "");
    EXPECT_EQ(env.m_serviceAgent, "");
    EXPECT_EQ(env.m_agentCode, "");
    EXPECT_EQ(env.m_libraryPictureMode, 1);
    EXPECT_EQ(env.m_renderQuality, 1);
    EXPECT_EQ(env.m_nudgeStep, 1);
    EXPECT_EQ(env.m_autoUseAccount, 1);
    EXPECT_EQ(env.m_reservedSetting, 1);
    EXPECT_EQ(env.m_undoCount, 5);
    EXPECT_EQ(env.m_useGrid, 0);
    EXPECT_EQ(env.m_useRuler, 0);
    EXPECT_EQ(env.m_changedSinceAutosave, 0);
    EXPECT_EQ(env.m_pageTurnSpeed, 15);
    EXPECT_EQ(env.m_currentPageSlot, 0);
    EXPECT_TRUE(env.m_oldNames.empty());
    EXPECT_TRUE(env.m_tempFiles.isEmpty());
    EXPECT_EQ(env.m_thumbListAtTop, 0);
    EXPECT_EQ(env.m_singlePageArrangement, 0);
    EXPECT_EQ(env.m_screenDpiX, 96.0f);
    EXPECT_EQ(env.m_screenDpiY, 96.0f);
    EXPECT_EQ(env.m_sendOrderByMail, 1);
    EXPECT_EQ(env.m_reservedStrings[1], "r2");
    EXPECT_EQ(env.m_programFolder, "/program/");
    EXPECT_EQ(env.m_interfaceStyle, 0);
}

} // namespace
