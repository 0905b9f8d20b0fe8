/*
 * Runs the view's order commands: submitting the album, asking its price and listing orders. The
 * first two mark the view as running, put their question to the service through a worker and go on
 * from a zero timer on the view's thread, where the dialogs open. What was true at the click
 * travels along in Asked and is compared with the view's document before the album is used. A
 * submission may ask again after a login or a page change; otherwise it passes through the options
 * or the wizard, fills the order record and has copies of the pages rendered.
 */
#include "app/ui/OrderCommands.h"

#include "document/CommandIds.h"
#include "app/ui/CCountRegs.h"
#include "app/ui/CFolvexView.h"
#include "app/ui/FileQuestion.h"
#include "app/ui/CLoginDlg.h"
#include "app/ShellPictures.h"
#include "document/AlbumPageSnapshot.h"
#include "document/AlbumTypeNames.h"
#include "document/CAlbumData.h"
#include "document/CEnvParam.h"
#include "document/CFolvexDoc.h"
#include "online/ServiceWorker.h"
#include "online/SubmitWizard.h"
#include "online/UserAccounts.h"
#include "online/ui/CSummit.h"
#include "online/ui/OrderDialogs.h"
#include "platform/AppPaths.h"
#include "platform/CrossThread.h"
#include "platform/Gbk.h"
#include "platform/Messages.h"

#include <QDateTime>
#include <QDir>
#include <QPointer>
#include <QThread>
#include <QTimer>

using platform::FromGbk;
using U = tagUSERINFO;

namespace order_commands {

// The question captures this call's locals by reference, so it has to finish before the function
// returns. The answer is overwrite all until the dialog replaces it.
int AskOverwriteFromWorker(QWidget* owner, const QString& question)
{
    int answer = production_output::OverwriteAll;
    QPointer<QWidget> guard(owner);
    auto ask = [&] {
        COverwriteComfirm dialog(question, guard.data());
        dialog.exec();
        answer = dialog.m_answer;
    };
    // A thread that waits for itself would never go on, so a call already on the owner's thread
    // asks directly. Without an owner there is no thread to hand the question to.
    if (!owner || QThread::currentThread() == owner->thread())
        ask();
    else
        platform::RunAndWait(owner, ask);
    return answer;
}

namespace {

// The flag is a dynamic property of the view, so it lasts as long as the view and needs no member
// there.
constexpr char kRunningProperty[] = "orderCommandRunning";

void setRunning(CFolvexView& view, bool running)
{
    view.setProperty(kRunningProperty, running);
}

// The command's state between its question to the service and its dialogs.
struct Asked {
    // Both pointers may be stale when the answer arrives. sameAlbum compares them with the view's
    // current ones before either is followed.
    CFolvexDoc* doc = nullptr;
    CAlbumData* album = nullptr;
    std::string title;
    int pages = 0;
    // Set once the login was accepted, so that a second wrong password does not open it again.
    bool afterLogin = false;
};

// The view's album is still the one asked about.
[[nodiscard]] bool sameAlbum(CFolvexView& view, const Asked& asked)
{
    CFolvexDoc* doc = view.Document();
    // Two null documents do not count as the same album, and neither does an album whose file is
    // busy.
    return doc == asked.doc && doc && doc->GetAlbum() == asked.album && !doc->IsAlbumFileBusy();
}

// The view shows that it waits for the service; it stays usable meanwhile.
void showWaiting(CFolvexView& view, bool waiting)
{
    if (waiting) {
        view.setCursor(Qt::BusyCursor);
        view.ShowHint(QStringLiteral("正在连接在线服务......"));
    } else {
        view.unsetCursor();
        view.ShowHint(QString());
    }
}

// Ends the command however its dialogs end, unless it asks again.
class RunningScope {
public:
    explicit RunningScope(CFolvexView& view) : m_view(view) {}
    ~RunningScope()
    {
        if (!m_kept)
            setRunning(m_view, false);
    }
    RunningScope(const RunningScope&) = delete;
    RunningScope& operator=(const RunningScope&) = delete;
    // Called just before the service is asked again: the flag set by the click then covers the
    // second question too.
    void Keep() { m_kept = true; }

private:
    CFolvexView& m_view;
    bool m_kept = false;
};

// Declared ahead because the two functions call each other.
void askSubmitStart(CFolvexView& view, Asked asked);

// Each early return clears the running flag through the scope, except the two that ask the service
// again.
void submitWithAnswer(CFolvexView& view, const Asked& asked, const SubmitStart& start)
{
    RunningScope running(view);
    CEnvParam& env = Env();
    if (!sameAlbum(view, asked))
        return; // another album by now: the click was for the one that is gone
    CFolvexDoc* doc = asked.doc;
    CAlbumData* album = asked.album;
    const std::string title = GetAlbumTypeTitle(*album);
    if (title != asked.title || album->m_pageCount != asked.pages) {
        // Pages added or removed while the service was asked: ask the price again.
        running.Keep();
        Asked again = asked;
        // Only the title and page count are renewed: an album asked about with 20 pages and now
        // holding 22 is priced for 22. afterLogin is carried over, so a login already made is not
        // repeated.
        again.title = title;
        again.pages = album->m_pageCount;
        askSubmitStart(view, again);
        return;
    }

    // 1. The remembered account: an unknown one or a wrong password asks the
    // login (then the service once more); no service means no online order.
    const bool service = start.answered;
    // A service that is not configured is no failure to connect, so the options dialog then opens
    // without a message.
    const bool unreachable = start.configured && !service;
    if (service)
        ShowServiceMessages(start.messages);
    const bool passwordMatch = start.passwordMatch;
    // After one login a password that still does not match goes on to the steps below, where
    // automatic use of the account is switched off.
    if (service && !passwordMatch && !asked.afterLogin) {
        CLoginDlg login(env.m_accountId, env.m_accountPassword, &view);
        if (login.exec() != QDialog::Accepted)
            return;
        // Stored before asking again, because askSubmitStart reads the account and password from
        // the environment.
        env.m_accountId = login.Account();
        env.m_accountPassword = login.Password();
        env.m_autoUseAccount = 1;
        running.Keep();
        Asked again = asked;
        again.afterLogin = true;
        askSubmitStart(view, again);
        return;
    }

    // 2. Online order or local output.
    bool online = service;
    QString folder = platform::paths::PicturesFolder();
    int format = 0;
    const bool uploadFileOnly = env.m_sendOrderByMail != 0;
    // The options dialog decides between online and local. With m_templateSet 1 it opens; with 2
    // and no sending by mail it is skipped, and the order is online if the service answered or
    // ends here if not.
    if (env.m_templateSet < 2 || uploadFileOnly) {
        if (unreachable)
            platform::ShowMessage(NoOnlineOrderText(start.messages));
        CWorkoutAlbum options(uploadFileOnly, service, folder, &view);
        if (options.exec() != QDialog::Accepted)
            return;
        online = options.OnlineOrder();
        folder = options.Folder();
        format = options.Format();
    } else if (!service) {
        platform::ShowMessage(NoOnlineOrderText(start.messages));
        return;
    }

    // 3. The order record.
    const tagUSERINFO& rememberedRow = start.row;
    tagUSERINFO record = InitUserRecord();
    record[U::AccountId] = env.m_accountId;
    record[U::Password] = env.m_accountPassword;
    std::string keptCode = env.m_agentCode;
    bool autoUse = env.m_autoUseAccount != 0;
    // Automatic use needs a found row, a matching password and, when a service agent is set, an
    // accepted agent. If one fails, the wizard starts with automatic use off.
    if (online && autoUse) {
        if (!rememberedRow.found || !passwordMatch) {
            autoUse = false;
        } else {
            record = rememberedRow;
            // Copying the whole row replaced the password set above, so it is put back.
            record[U::Password] = env.m_accountPassword;
        }
        // The copied row may name another agent; only the accepted service agent is filled in.
        record[U::AgentId].clear();
        if (!env.m_serviceAgent.empty()) {
            if (start.agentOk)
                record[U::AgentId] = env.m_serviceAgent;
            else
                autoUse = false;
        }
    }

    // 4. The price by the album's title.
    const float price = service ? start.price : album->m_basePrice;
    // Without the service the album's own base price is kept. The value is stored before the
    // wizard opens, so it stays even if the order is cancelled.
    album->m_basePrice = price;

    OrderUpload::Request request;
    if (online) {
        // 5. The wizard.
        SummitSteps steps(autoUse, env.m_templateSet);
        steps.Start(record, keptCode, title, album->m_pageCount, price);
        CSummit wizard(steps, album, &view);
        wizard.SetPictures(&ShellPictures::ButtonPicture);
        // A new account is remembered as the one the program uses.
        wizard.SetRegistration([&view, &env](std::string& account, std::string& password) {
            CCountRegs registration(&view);
            if (registration.exec() != QDialog::Accepted)
                return false;
            account = registration.Account();
            password = registration.Password();
            env.m_accountId = account;
            env.m_accountPassword = password;
            return true;
        });
        // The wizard runs its own event loop, in which the document may change, so the album is
        // checked again after it.
        if (wizard.exec() != QDialog::Accepted || !sameAlbum(view, asked))
            return;
        // The row of the account the wizard checked (or the remembered one).
        const tagUSERINFO& row = steps.accountRow;
        // The account page's check box holds the flag from here on.
        env.m_autoUseAccount = steps.fields.autoUse;
        // The account is remembered only when the user left automatic use on.
        if (steps.fields.autoUse != 0) {
            env.m_accountId = steps.fields.account;
            env.m_accountPassword = steps.fields.password;
            env.m_accountType = row[U::AccountStatus];
        }
        record[U::Email] = row[U::Email];
        steps.FillOrder(record);
    } else {
        // 6. Local production: the account's fields only for a matching password.
        record = InitUserRecord();
        if (passwordMatch) {
            record = rememberedRow;
            // The record for local production goes on without the password.
            record[U::Password].clear();
        }
        record.quantity = 1;
        record.discountRate = 1.0f;
        // One copy at rate 1.0 makes the total equal the unit price: 58.0 gives 58.0 for both.
        record.unitPrice = record.totalPrice = price;
        // Format 4 needs a file path besides the folder, and cancelling the question ends the
        // command.
        if (format == 4) {
            const QString chosen =
                AskFilePath(&view, QFileDialog::AcceptSave, QStringLiteral("smt"),
                            QStringLiteral("上传文件(*.smt);;所有文件(*.*)"), QDir(folder).filePath(QStringLiteral("上传画册")));
            if (chosen.isEmpty() || !sameAlbum(view, asked))
                return;
            request.uploadFilePath = chosen;
        }
    }
    // 7.
    record.pageCount = album->m_pageCount;
    record[U::AlbumType] = title;
    if (online)
        record[U::SubmitDate] =
            QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();

    // 8. The canvas page into the album, then every page rendered on the
    // worker from copies of the album's pages; the document stays busy
    // meanwhile.
    view.StoreCanvasPage();
    // Taken after the canvas page is stored, so that the copies include its latest edits.
    const auto pages = std::make_shared<const AlbumPageSnapshot>(*album);
    request.record = record;
    request.servers = env.m_systemInfo;
    // This points into the snapshot, which the local shared pointer keeps alive until the run is
    // over.
    request.album = &pages->Album();
    request.render = RendererOf(pages);
    request.upload = online;
    request.folder = folder;
    request.format = format;
    request.askOverwrite = [&view](const QString& question) { return AskOverwriteFromWorker(&view, question); };
    OrderUpload::Result result;
    {
        // The inner block ends the busy hold and the progress window before the outcome is shown
        // and the canvas refreshed.
        const DocumentBusyHold busy(doc);
        CSummitData progress(request, &view);
        result = progress.Run();
    }

    // The outcome, told on this thread after the worker ended.
    switch (result.outcome) {
    case OrderUpload::Outcome::Done:
        if (online) {
            COrderMessage message(FromGbk(result.orderNumber),
                                  result.mailSent ? QStringLiteral("已成功把定单信息送达您的邮箱!")
                                                  : QStringLiteral("无法发送信息到您的邮箱，请修改您的用户信息!"),
                                  &view);
            message.exec();
        }
        break;
    // The new account is only remembered here; the order is not sent again until the user gives
    // the command once more.
    case OrderUpload::Outcome::NeedsLogin: {
        platform::ShowMessage(result.message);
        CLoginDlg login(env.m_accountId, env.m_accountPassword, &view);
        if (login.exec() == QDialog::Accepted) {
            env.m_accountId = login.Account();
            env.m_accountPassword = login.Password();
        }
        break;
    }
    default:
        if (!result.message.isEmpty())
            platform::ShowMessage(result.message);
        break;
    }
    // 9.
    view.RefreshCanvas();
}

void askSubmitStart(CFolvexView& view, Asked asked)
{
    const CEnvParam& env = Env();
    showWaiting(view, true);
    QPointer<CFolvexView> owner(&view);
    // The question takes copies of the account data made on this thread, so the worker does not
    // read the environment while a dialog may be changing it.
    ServiceWorker::RunFor<SubmitStart>(
        &view,
        [account = env.m_accountId, password = env.m_accountPassword, agent = env.m_serviceAgent,
         code = env.m_agentCode, title = asked.title, pages = asked.pages] {
            return AskSubmitStart(account, password, agent, code, title, pages);
        },
        [owner, asked](const SubmitStart& start) {
            showWaiting(*owner, false);
            // The dialogs start from the view's own event, not inside the
            // worker's answer.
            QTimer::singleShot(0, owner.data(), [owner, asked, start] { submitWithAnswer(*owner, asked, start); });
        });
}

} // namespace

bool Running(const CFolvexView& view)
{
    // A view on which the flag was never set reads as false.
    return view.property(kRunningProperty).toBool();
}

void OnGetAlbumPrice(CFolvexView& view)
{
    CFolvexDoc* doc = view.Document();
    CAlbumData* album = doc ? doc->GetAlbum() : nullptr;
    if (!album || Running(view))
        return;
    // Set before the question goes out, so that a second click meanwhile returns above.
    setRunning(view, true);
    Asked asked{doc, album, GetAlbumTypeTitle(*album), album->m_pageCount, false};
    showWaiting(view, true);
    QPointer<CFolvexView> owner(&view);
    ServiceWorker::RunFor<PriceAnswer>(
        &view, [title = asked.title, pages = asked.pages] { return AskAlbumPrice(title, pages); },
        [owner, asked](const PriceAnswer& answer) {
            showWaiting(*owner, false);
            // The view is the timer's context, so the call is dropped if the view is destroyed
            // before it fires.
            QTimer::singleShot(0, owner.data(), [owner, asked, answer] {
                CFolvexView& view = *owner;
                RunningScope running(view);
                if (answer.failed) {
                    platform::ShowMessage(NoOnlineOrderText(answer.messages));
                    return;
                }
                if (!sameAlbum(view, asked))
                    return;
                asked.album->m_basePrice = answer.price;
                // Shows the title and pages that were asked about, as the price belongs to them.
                // The number has one decimal and is padded to four characters: 8.5 becomes " 8.5".
                CAlbumPrice dialog(FromGbk(asked.title), QStringLiteral("共%1页").arg(asked.pages),
                                   QString::asprintf("%4.1f", double(answer.price)) + QStringLiteral("元"), &view);
                dialog.exec();
            });
        });
}

void OnOrderList(CFolvexView& view)
{
    COrderListDlg dialog(&view);
    dialog.exec();
}

void OnSubmitAlbum(CFolvexView& view)
{
    CFolvexDoc* doc = view.Document();
    CAlbumData* album = doc ? doc->GetAlbum() : nullptr;
    // An album is found only through a document, so the document is not null once the first test
    // has passed.
    if (!album || doc->IsAlbumFileBusy() || Running(view))
        return;
    setRunning(view, true);
    askSubmitStart(view, Asked{doc, album, GetAlbumTypeTitle(*album), album->m_pageCount, false});
}

// True means that the id is one of these commands, even if the command returned without doing
// anything; false leaves the id to the caller.
bool Run(CFolvexView& view, int id)
{
    switch (id) {
    case IDC_SUBMIT:
        OnSubmitAlbum(view);
        return true;
    case IDD_GETPRICE:
        OnGetAlbumPrice(view);
        return true;
    case IDR_ORDERLIST:
        OnOrderList(view);
        return true;
    default:
        return false;
    }
}

} // namespace order_commands
