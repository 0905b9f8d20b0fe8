/*
 * Clicks and types through the order dialogs as a user would, then checks both the widgets and the
 * data behind them. The wizard is a window over a SummitSteps object, which holds the current page
 * and the typed fields; answers about the account or the quantity arrive later from the service,
 * so a case waits with Answered before it reads the outcome. OrderWindows supplies the service
 * database, the recorder of message boxes and a reset environment, and its teardown lets detached
 * workers finish before the connection goes. The overwrite, options, caption and clock cases need
 * none of that.
 */
#include "MessageRecorder.h"
#include "PostgresServer.h"
#include "SilentListener.h"

#include "document/CEnvParam.h"
#include "document/DatabaseConnection.h"
#include "online/DatabaseSettings.h"
#include "online/OrderInfoFile.h"
#include "online/ServiceWorker.h"
#include "online/SubmitWizard.h"
#include "online/ui/CSummit.h"
#include "online/ui/OrderDialogs.h"
#include "platform/Gbk.h"
#include "platform/Messages.h"
#include "platform/ui/CButtonST.h"
#include "platform/ui/CTStatic.h"
#include "platform/ui/CXPButton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

using platform::Gbk;
using velmora::test::MessageRecorder;
using velmora::test::ServiceDatabase;
using U = tagUSERINFO;

TEST(OverwriteQuestion, EachButtonGivesItsAnswerAndEscOverwritesAll)
{
    // Buttons are pointers to members, so a row can name its button before the dialog of its pass
    // exists. Esc shares answer 2 with the overwrite-all button and is not one of the two answers
    // that keep files.
    const struct {
        const char* name;
        QPushButton* COverwriteComfirm::*button; // null: Esc
        int answer;
    } cases[] = {
        {"覆盖文件", &COverwriteComfirm::m_overwrite, 1},
        {"全部覆盖", &COverwriteComfirm::m_overwriteAll, 2},
        {"不覆盖", &COverwriteComfirm::m_keep, 3},
        {"全不覆盖", &COverwriteComfirm::m_keepAll, 4},
        {"Esc", nullptr, 2},
    };
    for (const auto& c : cases) {
        COverwriteComfirm dialog(QStringLiteral("文件：x已经存在，是否覆盖(Y/N)?"));
        dialog.show();
        // m_question is held as a more general type and static_cast checks nothing, so this line
        // relies on the widget really being a CTStatic.
        EXPECT_EQ(static_cast<CTStatic*>(dialog.m_question)->m_text, QStringLiteral("文件：x已经存在，是否覆盖(Y/N)?"));
        if (c.button)
            QTest::mouseClick(dialog.*c.button, Qt::LeftButton);
        else
            QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_FALSE(dialog.isVisible()) << c.name;
        EXPECT_EQ(dialog.m_answer, c.answer) << c.name;
    }
}

TEST(ProductionOptions, UploadFileOnlyAllowsNeitherAnOrderNorPictures)
{
    // The first argument is the upload-only mode, the second tells whether the service answers.
    // Upload-only wins: the online box stays off and disabled even though the service answers
    // here.
    CWorkoutAlbum fileOnly(true, true, QStringLiteral("/tmp/out"));
    EXPECT_FALSE(fileOnly.m_online->isEnabled());
    EXPECT_FALSE(fileOnly.m_format->isEnabled());
    EXPECT_FALSE(fileOnly.OnlineOrder());
    EXPECT_EQ(fileOnly.Format(), 4);

    CWorkoutAlbum options(false, true, QStringLiteral("/tmp/out"));
    EXPECT_TRUE(options.OnlineOrder()) << "an online order is the default when the service answers";
    EXPECT_FALSE(options.m_folder->isEnabled());
    // Taking the online order back frees the folder and format controls; while it was ticked the
    // folder could not be edited.
    QTest::mouseClick(options.m_online, Qt::LeftButton);
    EXPECT_FALSE(options.OnlineOrder());
    EXPECT_TRUE(options.m_folder->isEnabled());
    EXPECT_TRUE(options.m_format->isEnabled());
    // Stands in for the folder chooser, so no native dialog opens and holds up the test.
    options.m_chooseFolder = [](QWidget*) { return QStringLiteral("/tmp/chosen"); };
    QTest::mouseClick(options.m_browse, Qt::LeftButton);
    EXPECT_EQ(options.Folder(), QStringLiteral("/tmp/chosen"));

    CWorkoutAlbum offline(false, false, QStringLiteral("/tmp/out"));
    EXPECT_FALSE(offline.OnlineOrder());
    EXPECT_FALSE(offline.m_online->isEnabled());
}

TEST(OrderWizard, PreviewCaptionsOnePerSlot)
{
    // The count includes the cover and the bottom page. With 4 slots, the inner slot i shows pages
    // 2(i-1) and 2(i-1)+1, so slot 1 gives 0 ~ 1 and slot 2 gives 2 ~ 3. A single slot is the
    // cover alone. With true as second argument there are no covers and pages count from 1.
    EXPECT_EQ(PreviewCaptions(1, false), QStringList{QStringLiteral("封面")});
    EXPECT_EQ(PreviewCaptions(4, false), (QStringList{QStringLiteral("封面"), QStringLiteral("第 0 ~ 1 页"),
                                                      QStringLiteral("第 2 ~ 3 页"), QStringLiteral("底页")}));
    EXPECT_EQ(PreviewCaptions(2, true), (QStringList{QStringLiteral("第 1 页"), QStringLiteral("第 2 页")}));
}

TEST(OrderWizard, ClockLabelsIn64Bits)
{
    SummitClock clock;
    // With 50 of 200 done after 75 seconds, (200 - 50) x 75 / 50 is 225 seconds, shown as 3
    // minutes 45.
    clock.elapsedSeconds = 75;
    // Generating: remaining = (total - done) x elapsed / done.
    SummitClock::Labels l = clock.Tick(1, 50, 200);
    EXPECT_EQ(l.elapsed, QStringLiteral("1分15秒"));
    EXPECT_EQ(l.remaining, QStringLiteral("3分45秒"));
    EXPECT_TRUE(l.speed.isEmpty());
    // Transferring 3 GB: no overflow; the phase's own seconds count.
    const int64_t total = 3LL << 30;
    // The first tick of the new phase has no seconds of its own yet, so the formula gives 0. Had
    // the 75 seconds of generating been carried over, it would give about two and a half minutes.
    l = clock.Tick(2, 1LL << 30, total);
    EXPECT_EQ(l.remaining, QStringLiteral("0秒"));
    // Speed is the difference from the tick before: 2048 bytes in one second is 2.00 k/s.
    // Remaining is (2^31 - 2048) x 1 / (2^30 + 2048), just under 2, which whole-number division
    // cuts to 1.
    l = clock.Tick(2, (1LL << 30) + 2048, total);
    EXPECT_EQ(l.speed, QStringLiteral(" 2.00 k/s"));
    EXPECT_EQ(l.remaining, QStringLiteral("1秒"));
    // Nothing done yet: the remaining label stays.
    SummitClock fresh;
    // The formula divides by the done count, so at 0 no estimate is possible.
    EXPECT_TRUE(fresh.Tick(1, 0, 20).remaining.isEmpty());
    EXPECT_EQ(SummitClock::Seconds(59), QStringLiteral("59秒"));
}

namespace {

// Gives a case a service database and a recorder of message boxes, so no real box waits for a
// click. Both are members, built before SetUp and destroyed after TearDown, and so outlast the
// workers waited for there.
class OrderWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        Env().ResetToConstructed();
        ASSERT_TRUE(db.IsReady()) << db.Why().toStdString();
        // Records appended by an earlier case would otherwise add rows to the order list, whose
        // test expects exactly two.
        QFile::remove(OrderInfoPath());
    }
    void TearDown() override
    {
        // A wizard closed while asking leaves its worker running. The connection is dropped only
        // after the last of them has ended, and qWait keeps events flowing meanwhile.
        while (ServiceWorker::DetachedCount() > 0)
            QTest::qWait(10);
        Env().m_database.reset();
    }
    static bool Answered(const CSummit& wizard)
    {
        // Runs the event loop while it waits, which lets the worker's answer reach the wizard.
        // False after 20 seconds, so callers assert on it before they read anything that depends
        // on the answer.
        return QTest::qWaitFor([&] { return !wizard.Asking(); }, 20000);
    }
    ServiceDatabase db;
    MessageRecorder messages;
};

} // namespace

TEST_F(OrderWindows, WizardEnterOnTheAccountPageChecksThePassword)
{
    // With false as first argument the wizard begins at step 0, the account page.
    SummitSteps steps(false, 0);
    tagUSERINFO record;
    record[U::AccountId] = "zhang@example.com";
    record[U::Password] = "wrong";
    // 100.0 is the price of one copy; the total checked further down is worked out from it.
    steps.Start(record, "", Gbk("经典相册"), 20, 100.0f);
    CSummit wizard(steps, nullptr);
    wizard.show();
    EXPECT_FALSE(wizard.m_back->isEnabled());
    // Enter does the same as the Next button. A refused password leaves the wizard open on the
    // same page, so the field can be corrected and sent again.
    QTest::keyClick(&wizard, Qt::Key_Return);
    ASSERT_TRUE(Answered(wizard));
    EXPECT_EQ(steps.Current(), 0);
    EXPECT_TRUE(wizard.isVisible());
    EXPECT_EQ(messages.Messages(),
              QStringList{QStringLiteral("用户账号或密码不正确，请在系统设置中重新输入用户帐号及密码!")});

    wizard.m_password->setText(QStringLiteral("Secret7"));
    QTest::keyClick(&wizard, Qt::Key_Return);
    ASSERT_TRUE(Answered(wizard));
    ASSERT_EQ(steps.Current(), 1);
    EXPECT_EQ(wizard.m_fullName->text(), QStringLiteral("张明")) << "the recipient comes from the account";
    // The quantity's tier: 10 copies at 0.9.
    wizard.m_quantity->setValue(10);
    // A new quantity is a new question to the service. Going on before the answer would carry the
    // old rate into the order.
    EXPECT_FALSE(wizard.m_next->isEnabled()) << "Next waits for the quantity's rate";
    ASSERT_TRUE(Answered(wizard));
    EXPECT_EQ(wizard.m_rate->text(), QStringLiteral("0.900"));
    // 10 copies x 100.0 x 0.900.
    EXPECT_EQ(wizard.m_totalPrice->text(), QStringLiteral("900.0元"));
    QTest::mouseClick(wizard.m_next, Qt::LeftButton);
    // A recipient without a mobile number cannot go on, by button or Enter.
    wizard.m_mobile->clear();
    QTest::keyClick(&wizard, Qt::Key_Return);
    EXPECT_EQ(steps.Current(), 2);
    wizard.m_mobile->setText(QStringLiteral("13900000000"));
    QTest::mouseClick(wizard.m_next, Qt::LeftButton);
    QTest::mouseClick(wizard.m_alipay, Qt::LeftButton, {}, QPoint(6, wizard.m_alipay->height() / 2));
    QTest::mouseClick(wizard.m_next, Qt::LeftButton);
    // On the last page the same button changes its caption, and the next click accepts the dialog
    // instead of turning a page.
    EXPECT_EQ(wizard.m_next->text(), QStringLiteral("提交"));
    QTest::mouseClick(wizard.m_next, Qt::LeftButton);
    EXPECT_EQ(wizard.result(), QDialog::Accepted);
    tagUSERINFO order;
    // Reads the outcome from the steps, not the widgets, so it shows that the typed values got
    // through to the order.
    steps.FillOrder(order);
    EXPECT_EQ(order[U::PayMode], Gbk("支付宝"));
    EXPECT_EQ(order.quantity, 10);
    EXPECT_FLOAT_EQ(order.totalPrice, 900.0f);
    EXPECT_EQ(order[U::Mobile], "13900000000");
}

TEST_F(OrderWindows, AutoUseStartsAtTheOrderPageWithBackDisabled)
{
    // With true the account page is skipped and the wizard opens at step 1. Back is disabled
    // there, as it would lead to the skipped page.
    SummitSteps steps(true, 0);
    CSummit wizard(steps, nullptr);
    EXPECT_EQ(steps.Current(), 1);
    EXPECT_FALSE(wizard.m_back->isEnabled());
}

// The payment page's picture buttons: the pay modes a radio pair showing
// 312 when chosen and 313 when not, the receipt a check box of 314 and 315.
TEST_F(OrderWindows, PayModesAreARadioPairAndTheReceiptACheckBoxOfTheirPictures)
{
    // One plain colour for each picture number, so a look at the pixels tells which picture a
    // button has drawn.
    const std::map<int, QColor> colours = {{312, Qt::red}, {313, Qt::green}, {314, Qt::blue}, {315, Qt::magenta}};
    SummitSteps steps(false, 0);
    CSummit wizard(steps, nullptr);
    // Replaces the source of the button pictures. An unexpected number makes colours.at throw, so
    // a request for some other picture cannot pass unnoticed.
    wizard.SetPictures([&colours](int id) {
        QImage picture(16, 16, QImage::Format_RGB32);
        picture.fill(Qt::white);
        // Fills the block from 4 to 11 on both axes and leaves a white rim. White is also the
        // second value of the returned pair, the picture's transparent colour.
        for (int y = 4; y < 12; ++y)
            for (int x = 4; x < 12; ++x)
                picture.setPixelColor(x, y, colours.at(id));
        return std::pair(picture, QColor(Qt::white));
    });
    wizard.show();
    // Goes straight to the payment page, so neither an account check nor an order page comes
    // first.
    wizard.ShowStep(SummitSteps::Payment);
    // Renders the button and looks for at least one pixel of exactly this colour; RGB32 keeps the
    // colours exact, so no tolerance is needed.
    const auto shows = [](QWidget* button, QColor colour) {
        const QImage shot = button->grab().toImage();
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (shot.pixelColor(x, y) == colour)
                    return true;
        return false;
    };
    struct Expect {
        const char* after;
        bool alipay, receipt;
    };
    // Compares the checked states and the drawn pictures together, since either could change
    // without the other. Bank is expected to be the opposite of alipay, which is what makes the
    // two a radio pair.
    const auto check = [&](const Expect& e) {
        EXPECT_EQ(wizard.m_alipay->isChecked(), e.alipay) << e.after;
        EXPECT_EQ(wizard.m_bank->isChecked(), !e.alipay) << e.after;
        EXPECT_EQ(wizard.m_receipt->isChecked(), e.receipt) << e.after;
        CButtonST* chosen = e.alipay ? wizard.m_alipay : wizard.m_bank;
        CButtonST* other = e.alipay ? wizard.m_bank : wizard.m_alipay;
        EXPECT_TRUE(shows(chosen, Qt::red) && !shows(chosen, Qt::green)) << e.after;
        EXPECT_TRUE(shows(other, Qt::green) && !shows(other, Qt::red)) << e.after;
        EXPECT_TRUE(shows(wizard.m_receipt, e.receipt ? Qt::blue : Qt::magenta)) << e.after;
        EXPECT_FALSE(shows(wizard.m_receipt, e.receipt ? Qt::magenta : Qt::blue)) << e.after;
    };
    // Before any click the bank transfer is chosen and no receipt is asked for.
    check({"the start", false, false});
    QTest::mouseClick(wizard.m_alipay, Qt::LeftButton);
    check({"支付宝", true, false});
    // A second click on the chosen mode must not clear it, as it would with a check box; otherwise
    // neither mode would be chosen.
    QTest::mouseClick(wizard.m_alipay, Qt::LeftButton);
    check({"支付宝 again", true, false});
    QTest::mouseClick(wizard.m_receipt, Qt::LeftButton);
    check({"开具发票", true, true});
    QTest::mouseClick(wizard.m_bank, Qt::LeftButton);
    QTest::mouseClick(wizard.m_receipt, Qt::LeftButton);
    check({"银行汇款 and no receipt", false, false});
}

TEST_F(OrderWindows, OrderListShowsDetailsAndAsksTheStatus)
{
    for (const char* number : {"20260101000001", "20260101000002"}) {
        tagUSERINFO order;
        order[U::OrderNumber] = number;
        order[U::FullName] = Gbk("张明");
        order[U::AccountId] = "zhang@example.com";
        order[U::AlbumType] = Gbk("经典相册");
        order[U::SubmitDate] = "2026-01-01 10:00:00";
        order[U::OrderStatus] = Gbk("预定");
        // Index 13 is the last of the 14 digits, so the order ending in 1 gets 20 pages and the
        // other 30. The page label then tells which record is on show.
        order.pageCount = number[13] == '1' ? 20 : 30;
        order.quantity = 2;
        AppendOrderRecord(order);
    }
    // Only the second order exists at the service; the first is left out for the query at the end.
    ASSERT_TRUE(db.Execute(QStringLiteral(R"(INSERT INTO "ORDERINFO" ("OrderID", "OrderStatus") VALUES (?, ?))"),
                           {QStringLiteral("20260101000002"), QStringLiteral("已发货")}));
    COrderListDlg dialog;
    dialog.show();
    ASSERT_EQ(dialog.m_list->rowCount(), 2);
    EXPECT_EQ(dialog.m_list->item(0, 1)->text(), QStringLiteral("经典相册"));
    // The first row is selected as the dialog opens, so its details are there before any click.
    EXPECT_EQ(dialog.m_pages->text(), QStringLiteral("20"));
    // A table cell is no widget of its own, so the click goes to the viewport at the centre of the
    // item's rectangle, which is in viewport coordinates.
    const QRect second = dialog.m_list->visualItemRect(dialog.m_list->item(1, 0));
    QTest::mouseClick(dialog.m_list->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(dialog.m_selected, "20260101000002");
    EXPECT_EQ(dialog.m_pages->text(), QStringLiteral("30"));
    QTest::mouseClick(dialog.m_query, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.Busy(); }, 30000));
    EXPECT_EQ(dialog.m_status->text(), QStringLiteral("定单：20260101000002 目前的状态为：已发货。"));
    // The answer is also saved in the local order record, which held another status until now.
    EXPECT_EQ(ReadOrderRecord("20260101000002")[U::OrderStatus], Gbk("已发货"));

    // An order the service no longer has.
    dialog.SelectOrder(0);
    QTest::mouseClick(dialog.m_query, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.Busy(); }, 30000));
    EXPECT_EQ(ReadOrderRecord("20260101000001")[U::OrderStatus], Gbk("定单已过期"));
}

TEST_F(OrderWindows, AWrongAgentCodeAsksWhetherToTypeItAgain)
{
    // A reply of 0 means that no question is expected; the same field then decides whether one is
    // queued and which messages must turn up.
    const struct {
        const char* name;
        const char* code;
        int reply; // to the question, when it is asked
        int step;
        const char* agentAfter;
    } cases[] = {
        {"right code", "K9x2", 0, 1, "agent01"},
        {"wrong code, typed again", "nope", platform::IDYES, 0, "agent01"},
        {"wrong code, go on without", "nope", platform::IDNO, 1, ""},
    };
    for (const auto& c : cases) {
        messages.Clear();
        // Has to be queued before AnswerAccount, which asks the question and acts on the reply in
        // one call.
        if (c.reply)
            messages.QueueReply(c.reply);
        SummitSteps steps(false, 0);
        steps.fields.account = "zhang@example.com";
        steps.fields.password = "Secret7";
        steps.fields.agent = "agent01";
        steps.fields.agentCode = c.code;
        // Next only reports that the service must be asked. AskAccount does the asking and
        // AnswerAccount applies the result, so the three can be run here one after the other
        // without a wizard.
        ASSERT_EQ(steps.Next(), SummitSteps::NextResult::Ask) << c.name;
        EXPECT_EQ(steps.AnswerAccount(SummitSteps::AskAccount(steps.fields)),
                  c.step == 1 ? SummitSteps::NextResult::Moved : SummitSteps::NextResult::Stayed)
            << c.name;
        EXPECT_EQ(steps.Current(), c.step) << c.name;
        // Going on without the agent empties the field, so no unconfirmed agent stays in the
        // order. Typing again keeps it and stays on page 0.
        EXPECT_EQ(steps.fields.agent, c.agentAfter) << c.name;
        EXPECT_EQ(messages.Messages(),
                  c.reply ? QStringList{QStringLiteral("服务代理或验证码不正确，是否重新输入(Y/N)?")} : QStringList{})
            << c.name;
    }
}

// The account step asks the service on a worker: the wizard stays open and
// can be cancelled; a service that never answers is told once it gives up.
TEST_F(OrderWindows, TheAccountStepWaitsForAServiceThatDoesNotAnswerWithoutHolding)
{
    velmora::test::SilentListener silent;
    ASSERT_TRUE(silent.IsListening());
    // From here on the service is looked for at the silent listener; the last line of the test
    // replaces the setting again for the cases that follow.
    EXPECT_TRUE(DatabaseSettings::StoreConnectionText(silent.ConnectionText()));
    // The wizard works on the caller's steps by reference, so those must outlive it; in both uses
    // below they are declared first.
    auto wizardFor = [](SummitSteps& steps) {
        tagUSERINFO record;
        record[U::AccountId] = "zhang@example.com";
        record[U::Password] = "Secret7";
        steps.Start(record, "", Gbk("经典相册"), 20, 100.0f);
        auto wizard = std::make_unique<CSummit>(steps, nullptr);
        wizard->show();
        return wizard;
    };

    // Cancel while the service is silent closes the wizard at once.
    SummitSteps cancelled(false, 0);
    auto first = wizardFor(cancelled);
    QTest::keyClick(first.get(), Qt::Key_Return);
    EXPECT_TRUE(first->Asking()) << "Enter came back while the service is asked";
    EXPECT_FALSE(first->m_next->isEnabled());
    EXPECT_FALSE(first->m_account->isEnabled()) << "nothing typed while the account is checked";
    EXPECT_EQ(first->m_prompt->text(), QStringLiteral("正在向在线服务核对帐号......"));
    QTest::mouseClick(first->m_cancel, Qt::LeftButton);
    EXPECT_EQ(first->result(), QDialog::Rejected);
    EXPECT_FALSE(first->isVisible());

    // Waited for: the client gives up after its time-out and says so.
    SummitSteps waited(false, 0);
    auto second = wizardFor(waited);
    QTest::mouseClick(second->m_next, Qt::LeftButton);
    EXPECT_TRUE(second->Asking());
    // The client's own time-out has to be shorter than the 20 seconds Answered allows.
    ASSERT_TRUE(Answered(*second));
    EXPECT_EQ(waited.Current(), 0);
    EXPECT_TRUE(second->isVisible());
    EXPECT_TRUE(second->m_next->isEnabled());
    EXPECT_TRUE(second->m_account->isEnabled());
    // One message for two wizards: the cancelled one must not report its failure as well.
    ASSERT_EQ(messages.Messages().size(), 1) << messages.Messages().join('|').toStdString();
    EXPECT_TRUE(messages.Messages()[0].startsWith(NoOnlineOrderText())) << messages.Messages()[0].toStdString();
    EXPECT_EQ(first->result(), QDialog::Rejected) << "the cancelled wizard's answer went nowhere";
    silent.Close();
    EXPECT_TRUE(DatabaseSettings::StoreConnectionText(QString()));
}
