/*
 * Runs the shell's order commands (price, order list, submit) through the real main frame against
 * a test database and answers the dialogs they raise. A test first installs an answering callback
 * that a timer calls with whichever modal window is active, then issues the command, waits for it
 * to end, and checks what the callback recorded together with the database, the order file and the
 * collected messages. The callbacks write to the test's local variables by reference, so the timer
 * has to be gone before those variables are. Account settings and the order file are reset before
 * each test, and background workers are waited for after it.
 */
#include "ProgramStart.h"

#include "PostgresServer.h"
#include "SilentListener.h"

#include "app/ShellPictures.h"
#include "app/ui/CCountRegs.h"
#include "app/ui/CFolvexView.h"
#include "app/ui/CLoginDlg.h"
#include "app/ui/CMainFrame.h"
#include "app/ui/OrderCommands.h"
#include "document/CAlbumData.h"
#include "document/CFolvexDoc.h"
#include "document/CommandIds.h"
#include "document/DatabaseConnection.h"
#include "online/DatabaseSettings.h"
#include "online/OrderInfoFile.h"
#include "online/ServiceWorker.h"
#include "online/ui/CSummit.h"
#include "online/ui/OrderDialogs.h"
#include "platform/Gbk.h"
#include "platform/ui/CButtonST.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

using U = tagUSERINFO;

// Brings up the program with a database behind it and supplies the means to answer dialogs while a
// command runs. Each answerModals needs exactly one stopAnswering after it, either called directly
// or through runCommand, before answerModals is used again.
class OrderCommands : public shelltest::RunningProgram {
protected:
    void SetUp() override
    {
        // The database must be ready before the base class starts the program; a failed assertion
        // here leaves SetUp early, with its reason printed.
        ASSERT_TRUE(db.IsReady()) << db.Why().toStdString();
        shelltest::RunningProgram::SetUp();
        Env().m_accountId = "zhang@example.com";
        Env().m_accountPassword = "Secret7";
        Env().m_autoUseAccount = 0;
        Env().m_templateSet = 1;
        Env().m_sendOrderByMail = 0;
        // Starts each test with no local orders: the list test counts exactly one row after adding
        // one record, and the cancel test requires that the file does not exist. A file that is
        // already missing is fine, since the result is ignored.
        QFile::remove(OrderInfoPath());
    }
    void TearDown() override
    {
        // Workers can outlive the command that started them, so they are waited out while the
        // program is still up. qWait keeps processing events meanwhile. The loop has no time
        // limit, so a worker that never ends would hang the test here.
        while (ServiceWorker::DetachedCount() > 0)
            QTest::qWait(10);
        shelltest::RunningProgram::TearDown();
        // Fixture members are destroyed only after TearDown, so this releases the environment's
        // database while db still exists.
        Env().m_database.reset();
    }
    // Answers each modal window as it comes up, until the command returns.
    void answerModals(const std::function<bool(QWidget*)>& answer)
    {
        // Polls every 20 ms, because a modal dialog runs its own event loop and the test body
        // cannot act until it closes. The same dialog can be offered on several ticks, so a
        // callback must tolerate being called again. Its return value is not used here; returning
        // false merely marks a window left alone.
        auto* timer = new QTimer(frame);
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, [answer] {
            if (QWidget* modal = QApplication::activeModalWidget())
                answer(modal);
        });
        timer->start();
        m_timer = timer;
    }
    // Deleting the timer ends the callbacks, and with them the use of the test's captured locals.
    // The pointer is not cleared, so a second call without a new answerModals would delete it
    // twice.
    void stopAnswering() { delete m_timer; }
    // The command comes back at once; its dialogs follow the service's answer.
    void runCommand(int id)
    {
        EXPECT_TRUE(frame->OnCommand(id)) << id;
        // Waits up to 30 seconds for the command to finish, processing events so that dialogs can
        // appear and be answered. The timer is stopped only afterwards, and also when the wait
        // times out, since EXPECT does not leave the function.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !order_commands::Running(*view); }, 30000)) << id;
        stopAnswering();
    }

    velmora::test::ServiceDatabase db;
    QTimer* m_timer = nullptr;
};

} // namespace

TEST_F(OrderCommands, PriceOfTheAlbumFromTheService)
{
    QString pages, price;
    answerModals([&](QWidget* modal) {
        auto* dialog = qobject_cast<CAlbumPrice*>(modal);
        if (!dialog)
            return false;
        pages = dialog->m_pageText->text();
        price = dialog->m_priceText->text();
        QTest::mouseClick(dialog->m_ok, Qt::LeftButton);
        return true;
    });
    runCommand(IDD_GETPRICE);
    EXPECT_EQ(pages, QStringLiteral("共%1页").arg(doc->GetAlbum()->m_pageCount));
    EXPECT_TRUE(price.endsWith(QStringLiteral("元"))) << price.toStdString();
    // The displayed price ends in a one-character currency sign, so chopping one character leaves
    // the number: "12.5元" becomes 12.5. That must equal the base price now held by the album,
    // within float rounding.
    EXPECT_FLOAT_EQ(doc->GetAlbum()->m_basePrice, price.chopped(1).toFloat());
}

TEST_F(OrderCommands, OrderListOpensWithTheLocalOrders)
{
    tagUSERINFO order;
    order[U::OrderNumber] = "20260101000007";
    order[U::AlbumType] = platform::Gbk("经典相册");
    AppendOrderRecord(order);
    // Stays -1 if the dialog never came up, which tells that failure apart from an empty list.
    int rows = -1;
    answerModals([&](QWidget* modal) {
        auto* dialog = qobject_cast<COrderListDlg*>(modal);
        if (!dialog)
            return false;
        rows = dialog->m_list->rowCount();
        QTest::mouseClick(dialog->m_back, Qt::LeftButton);
        return true;
    });
    // Called directly rather than through runCommand: the row count is read right after OnCommand
    // returns, so the list has to open and close within this call.
    EXPECT_TRUE(frame->OnCommand(IDR_ORDERLIST));
    stopAnswering();
    EXPECT_EQ(rows, 1);
}

TEST_F(OrderCommands, SubmitProducesPicturesLocally)
{
    QTemporaryDir out;
    bool progressSeen = false;
    answerModals([&](QWidget* modal) {
        if (auto* options = qobject_cast<CWorkoutAlbum*>(modal)) {
            EXPECT_TRUE(options->OnlineOrder()) << "the service answers: an online order is the default";
            // Switches the order to local output, so the pictures go into the temporary folder,
            // which is removed when the test ends.
            options->m_online->setChecked(false);
            options->m_folder->setText(out.path());
            QTest::mouseClick(options->m_ok, Qt::LeftButton);
            return true;
        }
        if (qobject_cast<CSummitData*>(modal))
            progressSeen = true;
        return false;
    });
    runCommand(IDC_SUBMIT);
    const int slotCount = doc->GetAlbum()->GetSlotCount();
    QStringList expected;
    for (int i = 0; i < slotCount; ++i)
        expected << QStringLiteral("page%1.jpg").arg(i);
    // Names sort as text, so page10.jpg comes before page2.jpg. The directory listing is sorted by
    // name too; without this, an album of more than ten slots would compare unequal. Comparing
    // whole lists also catches surplus files.
    expected.sort();
    QStringList files = QDir(out.path()).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(files, expected);
    // SUM over no rows gives NULL, which COALESCE turns into 0, so the query yields a number even
    // when nothing was recorded. One local production must count exactly once.
    EXPECT_EQ(db.Value(QStringLiteral(R"(SELECT COALESCE(SUM("制作小计"), 0) FROM "SUMMARY")")).toInt(), 1);
    EXPECT_TRUE(messages.Messages().isEmpty()) << messages.Messages().join('|').toStdString();
    EXPECT_FALSE(doc->IsAlbumFileBusy());
    (void)progressSeen;
}

TEST_F(OrderCommands, CancelInAnyDialogSubmitsNothing)
{
    // Each row names the dialog to cancel and how far to go first. The wizard's pages count from
    // 0, so 2 presses must leave it on step 2 and 4 on step 4. For the wizard rows the production
    // options are accepted on the way.
    const struct {
        const char* name;
        const char* cancelled; // class name of the dialog cancelled
        int wizardSteps;       // "下一步" pressed before the wizard's Cancel
    } cases[] = {
        {"production options", "CWorkoutAlbum", 0},
        {"wizard at the account", "CSummit", 0},
        {"wizard at the recipient", "CSummit", 2},
        {"wizard at the preview", "CSummit", 4},
    };
    for (const auto& c : cases) {
        bool cancelledSeen = false;
        answerModals([&](QWidget* modal) {
            // Comparing with a QByteArray compares the characters, not the two pointers. The
            // callback captures the current row by reference, so runCommand must stop the timer
            // before the loop moves on.
            if (modal->metaObject()->className() == QByteArray(c.cancelled)) {
                if (auto* wizard = qobject_cast<CSummit*>(modal)) {
                    for (int i = 0; i < c.wizardSteps; ++i) {
                        QTest::mouseClick(wizard->m_next, Qt::LeftButton);
                        // A page may wait for the service after the press, so the next press comes
                        // only when the wizard has stopped asking; pressing sooner would make the
                        // step count unreliable.
                        EXPECT_TRUE(QTest::qWaitFor([&] { return !wizard->Asking(); }, 20000));
                    }
                    EXPECT_EQ(wizard->m_steps.Current(), c.wizardSteps) << c.name;
                    QTest::mouseClick(wizard->m_cancel, Qt::LeftButton);
                } else {
                    // The cast is unchecked and holds because the table names only CSummit and
                    // CWorkoutAlbum. A row with another class needs its own branch.
                    QTest::mouseClick(static_cast<CWorkoutAlbum*>(modal)->m_cancel, Qt::LeftButton);
                }
                cancelledSeen = true;
                return true;
            }
            if (auto* options = qobject_cast<CWorkoutAlbum*>(modal)) {
                QTest::mouseClick(options->m_ok, Qt::LeftButton);
                return true;
            }
            return false;
        });
        runCommand(IDC_SUBMIT);
        EXPECT_TRUE(cancelledSeen) << c.name;
        // The database, file and messages are not reset between rows, so something left by one
        // case also fails the cases after it.
        EXPECT_EQ(db.Value(QStringLiteral(R"(SELECT COUNT(*) FROM "ORDERINFO")")).toInt(), 0) << c.name;
        EXPECT_EQ(db.Value(QStringLiteral(R"(SELECT COALESCE(SUM("制作小计"), 0) FROM "SUMMARY")")).toInt(), 0);
        EXPECT_FALSE(QFile::exists(OrderInfoPath())) << c.name;
        EXPECT_TRUE(messages.Messages().isEmpty()) << c.name << messages.Messages().join('|').toStdString();
    }
}

TEST_F(OrderCommands, TheWizardsRegisterButtonOpensTheRegistration)
{
    bool registrationSeen = false;
    answerModals([&](QWidget* modal) {
        if (auto* options = qobject_cast<CWorkoutAlbum*>(modal)) {
            QTest::mouseClick(options->m_ok, Qt::LeftButton);
            return true;
        }
        if (auto* wizard = qobject_cast<CSummit*>(modal)) {
            // The wizard is met twice: first to open the registration, then, once that was seen,
            // to be cancelled so that the command can end.
            if (registrationSeen) {
                QTest::mouseClick(wizard->m_cancel, Qt::LeftButton);
                return true;
            }
            EXPECT_TRUE(wizard->m_register->isEnabled());
            // The shell's pay-mode and receipt pictures reach the wizard.
            const std::pair<CButtonST*, int> pictured[] = {
                {wizard->m_bank, 312}, {wizard->m_alipay, 312}, {wizard->m_receipt, 314}};
            // The reference is a fresh button given the same bitmaps. Each id is paired with the
            // next one, so both payment buttons are checked against 312 and 313, and the receipt
            // button against 314 and 315.
            for (const auto& [button, id] : pictured) {
                CButtonST expected;
                EXPECT_EQ(expected.SetBitmaps(ShellPictures::Bitmap(id), ShellPictures::TransparentColour(id),
                                              ShellPictures::Bitmap(id + 1), ShellPictures::TransparentColour(id + 1)),
                          0);
                EXPECT_EQ(button->m_pictures[0], expected.m_pictures[0]) << button->text().toStdString();
                EXPECT_EQ(button->m_pictures[1], expected.m_pictures[1]) << button->text().toStdString();
            }
            // Queued before the click because the click may not return while the registration is
            // open; the shot then runs in that dialog's own event loop and closes it. If the
            // registration is not the active window at that moment, the flag stays false and a
            // later tick tries again.
            QTimer::singleShot(0, [&] {
                if (auto* registration = qobject_cast<CCountRegs*>(QApplication::activeModalWidget())) {
                    registrationSeen = true;
                    QTest::mouseClick(registration->m_cancel, Qt::LeftButton);
                }
            });
            QTest::mouseClick(wizard->m_register, Qt::LeftButton);
            return true;
        }
        return false;
    });
    runCommand(IDC_SUBMIT);
    EXPECT_TRUE(registrationSeen);
    EXPECT_EQ(Env().m_accountId, "zhang@example.com") << "a cancelled registration changes nothing";
}

// The submit command asks the service on a worker: the click comes back at
// once, the view shows that it waits, and a service that never answers is
// told once the client gives up, with local output still offered.
TEST_F(OrderCommands, ASilentServiceHoldsNeitherTheWindowNorTheCommand)
{
    velmora::test::SilentListener silent;
    ASSERT_TRUE(silent.IsListening());
    EXPECT_TRUE(DatabaseSettings::StoreConnectionText(silent.ConnectionText()));
    int optionsSeen = 0;
    bool onlineOffered = true;
    answerModals([&](QWidget* modal) {
        auto* options = qobject_cast<CWorkoutAlbum*>(modal);
        if (!options)
            return false;
        ++optionsSeen;
        onlineOffered = options->m_online->isEnabled();
        QTest::mouseClick(options->m_cancel, Qt::LeftButton);
        return true;
    });
    // runCommand would wait for the end, but the checks below concern the time in between. No
    // events are processed between this call and them, so they see the state right after the
    // click.
    EXPECT_TRUE(frame->OnCommand(IDC_SUBMIT));
    EXPECT_TRUE(order_commands::Running(*view));
    EXPECT_FALSE(QApplication::activeModalWidget());
    EXPECT_EQ(view->cursor().shape(), Qt::BusyCursor);
    if (view->RibbonStyle()) {
        EXPECT_TRUE(frame->StatusPaneText(ID_STATUS_HINT).contains(QStringLiteral("正在连接在线服务")));
    }
    // Clicks meanwhile ask nothing more.
    EXPECT_TRUE(frame->OnCommand(IDC_SUBMIT));
    EXPECT_TRUE(frame->OnCommand(IDD_GETPRICE));
    // Three commands were issued, yet only one worker exists: the later two are accepted without
    // starting another request.
    EXPECT_EQ(ServiceWorker::DetachedCount(), 1);

    ASSERT_TRUE(QTest::qWaitFor([&] { return !order_commands::Running(*view); }, 30000));
    stopAnswering();
    // Must be an ASSERT, as the next line reads element 0.
    ASSERT_EQ(messages.Messages().size(), 1) << messages.Messages().join('|').toStdString();
    EXPECT_TRUE(messages.Messages()[0].startsWith(NoOnlineOrderText())) << messages.Messages()[0].toStdString();
    // Exactly one options dialog shows that the extra clicks were dropped, not queued for later.
    EXPECT_EQ(optionsSeen, 1);
    EXPECT_FALSE(onlineOffered) << "only local output without the service";
    EXPECT_NE(view->cursor().shape(), Qt::BusyCursor);
    EXPECT_EQ(db.Value(QStringLiteral(R"(SELECT COUNT(*) FROM "ORDERINFO")")).toInt(), 0);
    EXPECT_TRUE(DatabaseSettings::StoreConnectionText(QString()));
}

// A remembered password the service refuses asks the login; the service is
// then asked again for the account logged in.
TEST_F(OrderCommands, AWrongRememberedPasswordAsksTheLoginAndThenTheServiceAgain)
{
    Env().m_accountPassword = "wrong";
    Env().m_autoUseAccount = 0;
    int logins = 0;
    bool autoUseAtTheWizard = false;
    QString recipient;
    answerModals([&](QWidget* modal) {
        if (auto* login = qobject_cast<CLoginDlg*>(modal)) {
            // While the login is being checked the ticks do nothing, so the password is not typed
            // and submitted again.
            if (login->Busy())
                return false;
            // A second login prompt is cancelled so that a refused password cannot keep the test
            // going round; the count of 2 then fails the check below.
            if (++logins > 1) {
                QTest::mouseClick(login->m_cancel, Qt::LeftButton);
                return true;
            }
            // keyClicks adds to what the field holds, so the remembered wrong password has to be
            // cleared first.
            login->m_password->clear();
            QTest::keyClicks(login->m_password, QStringLiteral("Secret7"));
            QTest::mouseClick(login->m_login, Qt::LeftButton);
            return true;
        }
        if (auto* options = qobject_cast<CWorkoutAlbum*>(modal)) {
            QTest::mouseClick(options->m_ok, Qt::LeftButton);
            return true;
        }
        if (auto* wizard = qobject_cast<CSummit*>(modal)) {
            autoUseAtTheWizard = wizard->m_steps.AutoUse();
            recipient = wizard->m_fullName->text();
            QTest::mouseClick(wizard->m_cancel, Qt::LeftButton);
            return true;
        }
        return false;
    });
    runCommand(IDC_SUBMIT);
    EXPECT_EQ(logins, 1);
    EXPECT_EQ(Env().m_accountPassword, "Secret7");
    EXPECT_TRUE(autoUseAtTheWizard) << "the logged-in account is used as it matched on the service";
    EXPECT_EQ(recipient, QStringLiteral("张明")) << "the account's row was read after the login";
    EXPECT_TRUE(messages.Messages().isEmpty()) << messages.Messages().join('|').toStdString();
}

// The account page's "下次提交时自动使用该帐号" decides, once the wizard
// ends with OK, whether the account is remembered and used without asking
// next time.
TEST_F(OrderCommands, TheAccountPagesAutoUseBoxIsTheFlagAfterTheWizard)
{
    // Both outcomes run from the same start, flag 0 and no account type, so the second round
    // cannot pass on what the first one stored.
    for (const bool tick : {true, false}) {
        Env().m_autoUseAccount = 0;
        Env().m_accountType.clear();
        bool boxShownUnticked = false, progressCancelled = false;
        answerModals([&](QWidget* modal) {
            if (auto* options = qobject_cast<CWorkoutAlbum*>(modal)) {
                QTest::mouseClick(options->m_ok, Qt::LeftButton);
                return true;
            }
            if (auto* wizard = qobject_cast<CSummit*>(modal)) {
                // Gives at most one press per tick and none while the service is being asked.
                // Without it, a tick still on the account page would click the box again and undo
                // the choice.
                if (wizard->Asking())
                    return false;
                if (wizard->m_steps.Current() == SummitSteps::Account) {
                    boxShownUnticked = wizard->m_autoUse->isVisible() && !wizard->m_autoUse->isChecked();
                    if (tick)
                        QTest::mouseClick(wizard->m_autoUse, Qt::LeftButton);
                }
                QTest::mouseClick(wizard->m_next, Qt::LeftButton);
                return true;
            }
            // Progress follows the wizard's OK, so the flag is already decided here; cancelling
            // shows that it holds without completing the order.
            if (auto* progress = qobject_cast<CSummitData*>(modal)) {
                progressCancelled = true;
                QTest::mouseClick(progress->m_cancel, Qt::LeftButton);
                return true;
            }
            return false;
        });
        runCommand(IDC_SUBMIT);
        EXPECT_TRUE(boxShownUnticked) << tick;
        EXPECT_TRUE(progressCancelled) << tick;
        EXPECT_EQ(Env().m_autoUseAccount, tick ? 1 : 0);
        EXPECT_EQ(Env().m_accountId, "zhang@example.com");
        // Ticked must leave an account type and unticked must leave it empty, so "not empty" has
        // to equal tick in both rounds.
        EXPECT_EQ(!Env().m_accountType.empty(), tick) << "the account's status is remembered with it";
        messages.Clear();
    }
}
