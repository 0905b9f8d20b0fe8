/*
 * Drives the settings dialog and the rules beneath it. Settings go into the dialog by value or
 * from the shared environment through Load, are changed by calls, clicks and keys on its pages,
 * and come back through Settings() after OK; Store then writes them to the environment and the
 * settings store. OK starts an account check on a worker, so tests wait for it before reading a
 * result. Message boxes are recorded and answered by queued replies.
 */
#include "MessageRecorder.h"
#include "PostgresServer.h"

#include "document/CEnvParam.h"
#include "document/DatabaseConnection.h"
#include "platform/Messages.h"
#include "platform/SettingsStore.h"
#include "platform/ui/CButtonST.h"
#include "app/ui/CCanvasSetting.h"
#include "app/ui/CCountSetting.h"
#include "app/ui/CSystemSet.h"
#include "platform/ui/CTStatic.h"
#include "app/ui/CUndoSetting.h"
#include "app/SystemSettings.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

using velmora::test::MessageRecorder;

namespace {

class SettingsDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // OK asks a question first when the account is empty, so the tests start with one filled
        // in.
        settings.account = "user1";
    }
    // The dialog on the settings, with account checks that always match.
    std::unique_ptr<CSystemSet> Dialog(const QString& registryStyle = {})
    {
        AccountChecks checks;
        // Notes account and password as "user1/secret" and answers 2, which the dialog takes as a
        // match. It is called on the worker, so checked is to be read only after ClickOk has
        // waited.
        checks.checkUserPassword = [this](const std::string& a, const std::string& p) {
            checked.push_back(a + "/" + p);
            return 2;
        };
        auto dialog = std::make_unique<CSystemSet>(settings, 300.0, 1, registryStyle, checks);
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        return dialog;
    }
    // OK, then the service's answer (the checks run on a worker).
    static void ClickOk(CSystemSet& dialog)
    {
        QTest::mouseClick(dialog.m_ok, Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.Checking(); }, 20000));
    }
    SystemSettings settings;
    std::vector<std::string> checked;
    MessageRecorder messages;
};

// Settings the file cannot take are told, with the file, not dropped in
// silence; written ones say nothing.
TEST(SystemSettingsRules, SettingsThatCannotBeSavedAreTold)
{
    MessageRecorder messages;
    const QString path = CEnvParam::SettingsFilePath();
    QFile::remove(path);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    EXPECT_TRUE(SaveSettingsOrTell());
    EXPECT_TRUE(messages.Messages().isEmpty());
    // With write permission taken away the file still exists but cannot be opened for writing,
    // which brings about the failure.
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner));
    EXPECT_FALSE(SaveSettingsOrTell());
    ASSERT_EQ(messages.Messages().size(), 1);
    EXPECT_TRUE(messages.Messages()[0].startsWith(QStringLiteral("出现错误，无法完成操作!\n文件读写错误!")));
    EXPECT_TRUE(messages.Messages()[0].endsWith(QDir::toNativeSeparators(path)));
    // The file is made writable again and removed, so that later tests do not run into a settings
    // file that refuses to be saved.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    QFile::remove(path);
}

TEST(SystemSettingsRules, UnitsAndTheStyleSwitch)
{
    // An inch is 2.54 cm: 100 pixels at 300 per inch are 0.847 cm, shown as 0.8. Back again, 0.8
    // cm are 94.49 pixels and give 94, and 1.5 cm are 177.17 and give 177.
    EXPECT_EQ(SystemSettings::PixelsToCentimetresText(100, 300), QStringLiteral("0.8"));
    EXPECT_EQ(SystemSettings::CentimetresToPixels(0.8, 300), 94);
    EXPECT_EQ(SystemSettings::CentimetresToPixels(1.5, 300), 177);
    EXPECT_EQ(SystemSettings::PixelsToCentimetresText(1181, 300), QStringLiteral("10.0"));
    struct Case {
        const char* stored;
        int inUse, expected;
    };
    // The second character holds the style wanted next. "10" with style 1 in use means a switch is
    // pending and gives 1, while "11" gives 0. Texts too short to have a second character give 0.
    for (const Case& c : {Case{"11", 1, 0}, Case{"10", 1, 1}, Case{"10", 0, 0}, Case{"11", 0, 1}, Case{"", 1, 0},
                          Case{"1", 1, 0}, Case{"x", 0, 0}})
        EXPECT_EQ(SystemSettings::InitialSwitchStyle(QString::fromLatin1(c.stored), c.inUse), c.expected)
            << c.stored << " " << c.inUse;
}

TEST_F(SettingsDialog, GridUnitRoundTripConvertsTheTextShown)
{
    settings.grid = 1;
    settings.gridSpacing = 100;
    auto dialog = Dialog();
    CCanvasSetting& page = *dialog->m_canvasPage;
    EXPECT_TRUE(page.m_spacing->isEnabled());
    // Unit 1 is centimetres and 0 is pixels. The conversion starts from the rounded text, not from
    // the spacing kept before, so 100 pixels shown as 0.8 come back as 94.
    page.OnUnitChange(1);
    EXPECT_EQ(page.m_spacing->text(), QStringLiteral("0.8"));
    page.OnUnitChange(0);
    EXPECT_EQ(page.m_spacing->text(), QStringLiteral("94"));
    EXPECT_EQ(page.m_gridSpacing, 94);

    page.OnUnitChange(1);
    page.m_spacing->clear();
    QTest::keyClicks(page.m_spacing, QStringLiteral("1.5"));
    // The spacing is kept in pixels whatever unit is shown, so 1.5 typed as centimetres is held as
    // 177. Switching the grid off below greys the field but does not lose this value.
    EXPECT_EQ(page.m_gridSpacing, 177);
    QTest::mouseClick(page.m_gridCheck, Qt::LeftButton);
    EXPECT_FALSE(page.m_spacing->isEnabled()) << "no grid: no spacing";
    ClickOk(*dialog);
    EXPECT_EQ(dialog->Settings().gridSpacing, 177);
    EXPECT_EQ(dialog->Settings().grid, 0);
}

TEST_F(SettingsDialog, QualityButtonsAreOneGroup)
{
    settings.quality = 0; // 400 dpi, not offered
    auto dialog = Dialog();
    CCanvasSetting& page = *dialog->m_canvasPage;
    // A quality without a button of its own leaves all three unchecked, so that opening the dialog
    // and pressing OK does not change it.
    for (int id : {1045, 1046, 1047})
        EXPECT_FALSE(page.QualityButton(id)->isChecked()) << id;
    ClickOk(*dialog);
    EXPECT_EQ(dialog->Settings().quality, 0) << "kept unless a button was clicked";

    auto again = Dialog();
    QTest::mouseClick(again->m_canvasPage->QualityButton(1045), Qt::LeftButton);
    // The second click must also release the first button; 1046 stands for quality 2, which is
    // what OK hands back.
    QTest::mouseClick(again->m_canvasPage->QualityButton(1046), Qt::LeftButton);
    EXPECT_TRUE(again->m_canvasPage->QualityButton(1046)->isChecked());
    EXPECT_FALSE(again->m_canvasPage->QualityButton(1045)->isChecked());
    ClickOk(*again);
    EXPECT_EQ(again->Settings().quality, 2);
}

TEST_F(SettingsDialog, StyleTemplatesForceTheTypeChoiceAtStart)
{
    settings.chooseTypeAtStart = 0;
    // Style 1 is in use, as Dialog() passes it, while the stored "10" asks for style 0, so a
    // switch is still pending.
    auto dialog = Dialog(QStringLiteral("10"));
    CUndoSetting& page = *dialog->m_editPage;
    EXPECT_TRUE(page.m_switchCheck->isChecked()) << "a switch asked for earlier shows as on";
    page.OnTemplateSet(4); // 风格模板3
    EXPECT_EQ(page.m_chooseTypeAtStart, 1);
    EXPECT_TRUE(page.m_startCheck->isChecked());
    EXPECT_FALSE(page.m_startCheck->isEnabled());
    // Going back to template 0 unlocks the box but does not restore the earlier 0, so the forced
    // choice stays until the user clears it.
    page.OnTemplateSet(0);
    EXPECT_TRUE(page.m_startCheck->isEnabled());
    EXPECT_EQ(page.m_chooseTypeAtStart, 1) << "enabled again but left on";
}

TEST_F(SettingsDialog, UndoDepthOutsideItsRangeIsRefused)
{
    settings.undoLevels = 7;
    auto dialog = Dialog();
    CUndoSetting& page = *dialog->m_editPage;
    // 0 and 51 lie just outside the range and "abc" is no number. Each brings one message, and the
    // field goes back to the last good value, 7.
    for (const char* typed : {"0", "51", "abc"}) {
        page.m_undoField->setText(QString::fromLatin1(typed));
        page.OnNumberEdited(page.m_undoField, true);
        EXPECT_EQ(page.m_undoLevels, 7) << typed;
        EXPECT_EQ(page.m_undoField->text(), QStringLiteral("7"));
    }
    EXPECT_EQ(messages.Messages().size(), 3);
    // 50 is the upper limit and is still taken.
    page.m_undoField->setText(QStringLiteral("50"));
    page.OnNumberEdited(page.m_undoField, true);
    EXPECT_EQ(page.m_undoLevels, 50);
}

TEST_F(SettingsDialog, StoredPasswordIsNeverShownAndKeptWhenUntouched)
{
    // The password reaches the dialog through Load, so it has to be in the environment before that
    // call.
    Env().m_accountPassword = "secret";
    settings = SystemSettings::Load(nullptr);
    settings.account = "user1";
    auto dialog = Dialog();
    EXPECT_TRUE(dialog->m_accountPage->m_password->text().isEmpty());
    EXPECT_EQ(dialog->m_accountPage->m_password->echoMode(), QLineEdit::Password);
    ClickOk(*dialog);
    EXPECT_EQ(checked, std::vector<std::string>{"user1/secret"}) << "the check uses the stored password";
    // An empty password field means unchanged: storing must not overwrite "secret" with the empty
    // text of the field.
    dialog->Settings().Store(nullptr);
    EXPECT_EQ(Env().m_accountPassword, "secret");

    auto typed = Dialog();
    // Once something is typed it replaces the stored password as a whole.
    QTest::keyClicks(typed->m_accountPage->m_password, QStringLiteral("new"));
    ClickOk(*typed);
    typed->Settings().Store(nullptr);
    EXPECT_EQ(Env().m_accountPassword, "new");
}

TEST_F(SettingsDialog, AnEmptyAccountAsksFirst)
{
    settings.account.clear();
    auto dialog = Dialog();
    // The reply is queued before the click, because the question is asked while OK is being
    // handled. Yes leaves the dialog open with its result still 0, and No lets it close as
    // accepted.
    messages.QueueReply(platform::IDYES);
    ClickOk(*dialog);
    EXPECT_EQ(dialog->result(), 0) << "Yes: back to the dialog";
    messages.QueueReply(platform::IDNO);
    ClickOk(*dialog);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(messages.Messages().size(), 2);
    EXPECT_TRUE(checked.empty()) << "an empty account is not sent to the service";
}

TEST_F(SettingsDialog, TheAutoUseCheckBoxKeepsTheFlag)
{
    // Both starting values are tried, since a box that ignored the flag would still pass with one
    // of them. One click turns 0 into 1 and 1 into 0.
    for (const int flag : {0, 1}) {
        Env().m_autoUseAccount = flag;
        settings = SystemSettings::Load(nullptr);
        settings.account = "user1";
        auto dialog = Dialog();
        dialog->m_tabs->setCurrentIndex(2);
        EXPECT_EQ(dialog->m_accountPage->m_autoUse->text(), QStringLiteral("自动使用下列账号"));
        EXPECT_EQ(dialog->m_accountPage->m_autoUse->isChecked(), flag == 1);
        QTest::mouseClick(dialog->m_accountPage->m_autoUse, Qt::LeftButton);
        ClickOk(*dialog);
        dialog->Settings().Store(nullptr);
        EXPECT_EQ(Env().m_autoUseAccount, 1 - flag);
    }
}

// The agent typed is looked up when its field loses the focus: a known one
// shows its name, an unknown one is told and emptied.
TEST_F(SettingsDialog, TheAgentIsLookedUpWhenItsFieldIsLeft)
{
    velmora::test::ServiceDatabase db;
    ASSERT_TRUE(db.IsReady()) << db.Why().toStdString();
    auto dialog = Dialog();
    dialog->m_tabs->setCurrentIndex(2);
    // Focus events are delivered only in an active window. Without this wait, leaving the field
    // would go unnoticed and no lookup would start.
    QApplication::setActiveWindow(dialog.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    CCountSetting& page = *dialog->m_accountPage;
    const auto leaveAgent = [&](const QString& agent) {
        page.m_agent->setFocus();
        // Selecting the old text makes the typed agent replace it; otherwise the second call would
        // add "agent99" to "agent01".
        page.m_agent->selectAll();
        QTest::keyClicks(page.m_agent, agent);
        page.m_code->setFocus(); // the agent loses the focus, the code gets it
        EXPECT_TRUE(QTest::qWaitFor([&] { return !page.Busy(); }, 20000));
    };
    leaveAgent(QStringLiteral("agent01"));
    EXPECT_EQ(page.m_agentName->m_text, QStringLiteral("王芳"));
    EXPECT_TRUE(messages.Messages().isEmpty());
    leaveAgent(QStringLiteral("agent99"));
    EXPECT_EQ(messages.Messages(), QStringList{CCountSetting::UnknownAgentText()});
    EXPECT_TRUE(page.m_agent->text().isEmpty());
    EXPECT_TRUE(page.m_agentName->m_text.isEmpty());
    // The shared connection is dropped while db still exists, so that later tests do not find one
    // to a database that is gone.
    Env().m_database.reset();
}

TEST_F(SettingsDialog, TabsSwitchThePages)
{
    auto dialog = Dialog();
    EXPECT_TRUE(dialog->m_canvasPage->isVisible());
    // Tab 2 is the account page. The canvas page must be hidden by the change, not merely covered.
    dialog->m_tabs->setCurrentIndex(2);
    EXPECT_TRUE(dialog->m_accountPage->isVisible());
    EXPECT_FALSE(dialog->m_canvasPage->isVisible());
    EXPECT_EQ(dialog->m_tabs->tabText(3), QStringLiteral("系统信息"));
}

TEST(SystemSettingsRules, StoreWithdrawsAPendingStyleSwitch)
{
    // With style 1 in use, a switch is stored as "10", asking for style 0. Storing again without
    // it writes "11", which names the style in use and so reads as no switch pending.
    Env().m_interfaceStyle = 1;
    SystemSettings s = SystemSettings::Load(nullptr);
    s.switchStyle = 1;
    s.Store(nullptr);
    const QString key = QString::fromLatin1(CEnvParam::kSettingsKey);
    EXPECT_EQ(platform::SettingsStore::GetString(key, QStringLiteral("INTERFACESTYLE")), QStringLiteral("10"));
    s.switchStyle = 0;
    s.Store(nullptr);
    EXPECT_EQ(platform::SettingsStore::GetString(key, QStringLiteral("INTERFACESTYLE")), QStringLiteral("11"));
}

} // namespace
