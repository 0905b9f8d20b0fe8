/*
 * Checks when a newer pack is downloaded and when the updater is started. The table test feeds
 * altered copies of one quiet input to UpdateCheck::Decide and compares the resulting fields. The
 * run test fills Env() and the settings store, then calls UpdateCheck::Run with actions that
 * record instead of downloading or launching. Both Env() and the store outlive a single call, so
 * that test sets the values it depends on first.
 */
#include "document/CEnvParam.h"
#include "platform/SettingsStore.h"
#include "app/UpdateCheck.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Here the pack row equals the stored version, the program versions match and the service date
// lies before the program date, so whatever a case changes accounts for its outcome.
UpdateCheckInput Base()
{
    UpdateCheckInput in;
    in.packVersion = 3;
    in.storedPackVersion = QStringLiteral("5");
    in.serviceAnswered = true;
    in.newestPackVersion = "5";
    in.programVersion = "1.6.0";
    in.programDate = "2026-12-18";
    in.serviceVersion = "1.6.0";
    in.serviceDate = "2026-12-01";
    return in;
}

TEST(UpdateCheckTest, DecisionTable)
{
    struct Case {
        const char* name;
        std::function<void(UpdateCheckInput&)> change;
        bool download;
        int pack;
        bool updater;
        int newer;
    };
    // A pack is fetched when the row exceeds both the version in memory and the stored one: row 6
    // beats 3 and 5 but not 7, and without a stored value row 4 need only beat 3. Versions compare
    // as text, so 1.10.0 loses to 1.6.0 at its third character.
    const Case cases[] = {
        {"stored 5 against row 5: nothing", [](UpdateCheckInput&) {}, false, 0, false, 0},
        {"row 6: download, no updater", [](UpdateCheckInput& in) { in.newestPackVersion = "6"; }, true, 6, false, 0},
        {"memory newer than stored", [](UpdateCheckInput& in) { in.packVersion = 7; in.newestPackVersion = "6"; },
         false, 0, false, 0},
        {"no stored value", [](UpdateCheckInput& in) { in.storedPackVersion.reset(); in.newestPackVersion = "4"; },
         true, 4, false, 0},
        {"1.10.0 is below 1.6.0 byte-wise", [](UpdateCheckInput& in) { in.serviceVersion = "1.10.0"; }, false, 0,
         false, 0},
        {"newer version", [](UpdateCheckInput& in) { in.serviceVersion = "1.7.0"; }, false, 0, true, 1},
        {"newer date", [](UpdateCheckInput& in) { in.serviceDate = "2027-01-05"; }, false, 0, true, 1},
        {"pending resources", [](UpdateCheckInput& in) { in.pendingResources = 2; }, false, 0, true, 0},
        {"UPDATED set suppresses the updater",
         [](UpdateCheckInput& in) {
             // The case before shows that two pending resources start the updater, so the false
             // here comes from UPDATED.
             in.pendingResources = 2;
             in.storedUpdated = QStringLiteral("1");
         },
         false, 0, false, 0},
        {"service down: no row, no resources",
         [](UpdateCheckInput& in) {
             in.serviceAnswered = false;
             in.newestPackVersion = "9";
             in.pendingResources = 4;
             in.serviceVersion.clear();
             in.serviceDate.clear();
         },
         false, 0, false, 0},
    };
    for (const Case& c : cases) {
        UpdateCheckInput in = Base();
        c.change(in);
        const UpdateDecision d = UpdateCheck::Decide(in);
        EXPECT_EQ(d.download, c.download) << c.name;
        EXPECT_EQ(d.packVersion, c.pack) << c.name;
        EXPECT_EQ(d.startUpdater, c.updater) << c.name;
        EXPECT_EQ(d.newer, c.newer) << c.name;
    }
}

TEST(UpdateCheckTest, RunReadsTheSettingsAndStartsWhatItDecided)
{
    CEnvParam& env = Env();
    env.ResetToConstructed();
    env.m_updatePackVersion = 3;
    env.m_systemInfo.found = 1;
    env.m_systemInfo.versionText = "1.7.0";
    env.m_programFolder = QStringLiteral("/opt/velmora/");
    const QString key = QString::fromLatin1(CEnvParam::kSettingsKey);
    EXPECT_TRUE(platform::SettingsStore::SetString(key, QStringLiteral("UPDATEPACKVERSION"), QStringLiteral("5")));
    // A value left here would suppress the updater in the first run.
    platform::SettingsStore::Remove(key, QStringLiteral("UPDATED"));

    std::vector<int> downloads, rows;
    QStringList started;
    UpdateCheck::Actions actions;
    actions.serviceVersionOf = [&](int row) {
        rows.push_back(row);
        return std::string("5");
    };
    actions.downloadPack = [&](int v) { downloads.push_back(v); };
    actions.startSigned = [&](const QString& path, const QStringList& args) {
        started << path << args;
        return true;
    };
    UpdateCheck::Run(actions);
    EXPECT_EQ(rows, std::vector<int>{11});
    EXPECT_TRUE(downloads.empty());
    // The argument carries the 3 held in memory, not the stored 5.
    EXPECT_EQ(started, (QStringList{"/opt/velmora/update.exe", "3,1"}));
    EXPECT_EQ(env.m_updatePackVersion, 3) << "the check itself stores no version";

    started.clear();
    EXPECT_TRUE(platform::SettingsStore::SetString(key, QStringLiteral("UPDATED"), QStringLiteral("1")));
    UpdateCheck::Run(actions);
    EXPECT_TRUE(started.isEmpty());

    // Row version 8 exceeds both 3 and 5, so the pack is fetched although UPDATED is still set;
    // that value holds back the updater, not the download.
    actions.serviceVersionOf = [](int) { return std::string("8"); };
    UpdateCheck::Run(actions);
    EXPECT_EQ(downloads, std::vector<int>{8});
    env.m_systemInfo = tagSYSTEMINFO{};
}

} // namespace
