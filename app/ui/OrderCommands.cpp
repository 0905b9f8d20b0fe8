#include "app/ui/OrderCommands.h"

#include "document/CommandIds.h"
#include "app/ui/CCountRegs.h"
#include "app/ui/CFolvexView.h"
#include "app/ui/CLoginDlg.h"
#include "document/AlbumPageSnapshot.h"
#include "document/AlbumTypeNames.h"
#include "document/CAlbumData.h"
#include "document/CEnvParam.h"
#include "document/CFolvexDoc.h"
#include "online/AgentQueries.h"
#include "online/PriceQueries.h"
#include "online/SubmitWizard.h"
#include "online/UserAccounts.h"
#include "online/ui/CSummit.h"
#include "online/ui/OrderDialogs.h"
#include "platform/CrossThread.h"
#include "platform/Gbk.h"
#include "platform/Messages.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QPointer>
#include <QStandardPaths>
#include <QThread>

using platform::FromGbk;
using U = tagUSERINFO;

namespace order_commands {

namespace {

QString picturesFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return folder.isEmpty() ? QDir::homePath() : folder;
}

QString noServiceText()
{
    return QStringLiteral("无法连接在线服务，现在不能在线订购画册。");
}

} // namespace

int AskOverwriteFromWorker(QWidget* owner, const QString& question)
{
    int answer = production_output::OverwriteAll;
    QPointer<QWidget> guard(owner);
    auto ask = [&] {
        COverwriteComfirm dialog(question, guard.data());
        dialog.exec();
        answer = dialog.m_answer;
    };
    if (!owner || QThread::currentThread() == owner->thread())
        ask();
    else
        platform::RunAndWait(owner, ask);
    return answer;
}

void OnGetAlbumPrice(CFolvexView& view)
{
    CFolvexDoc* doc = view.Document();
    CAlbumData* album = doc ? doc->GetAlbum() : nullptr;
    if (!album)
        return;
    const std::string title = GetAlbumTypeTitle(*album);
    const float price = GetAlbumPriceData(title, album->m_pageCount);
    album->m_basePrice = price;
    CAlbumPrice dialog(FromGbk(title), QStringLiteral("共%1页").arg(album->m_pageCount),
                       QString::asprintf("%4.1f", double(price)) + QStringLiteral("元"), &view);
    dialog.exec();
}

void OnOrderList(CFolvexView& view)
{
    COrderListDlg dialog(&view);
    dialog.exec();
}

void OnSubmitAlbum(CFolvexView& view)
{
    CEnvParam& env = Env();
    CFolvexDoc* doc = view.Document();
    CAlbumData* album = doc ? doc->GetAlbum() : nullptr;
    if (!album || doc->IsAlbumFileBusy())
        return;

    // 1. The remembered account: an unknown one or a wrong password asks the
    // login; no service means no online order at all.
    UserInfoAnswer remembered = AskUserInfo(env.m_accountId);
    const bool service = remembered.answered;
    bool passwordMatch = false;
    if (service) {
        const int check = remembered.record.found ? CheckUserPassword(env.m_accountId, env.m_accountPassword) : 1;
        passwordMatch = check == 2;
        if (!passwordMatch) {
            CLoginDlg login(env.m_accountId, env.m_accountPassword, &view);
            if (login.exec() != QDialog::Accepted)
                return;
            env.m_accountId = login.Account();
            env.m_accountPassword = login.Password();
            env.m_autoUseAccount = 1;
            remembered = AskUserInfo(env.m_accountId);
            passwordMatch = remembered.record.found && CheckUserPassword(env.m_accountId, env.m_accountPassword) == 2;
        }
    }

    // 2. Online order or local output.
    bool online = service;
    QString folder = picturesFolder();
    int format = 0;
    const bool uploadFileOnly = env.m_sendOrderByMail != 0;
    if (env.m_templateSet < 2 || uploadFileOnly) {
        CWorkoutAlbum options(uploadFileOnly, service, folder, &view);
        if (options.exec() != QDialog::Accepted)
            return;
        online = options.OnlineOrder();
        folder = options.Folder();
        format = options.Format();
    } else if (!service) {
        platform::ShowMessage(noServiceText());
        return;
    }

    // 3. The order record.
    tagUSERINFO record = InitUserRecord();
    record[U::AccountId] = env.m_accountId;
    record[U::Password] = env.m_accountPassword;
    std::string keptCode = env.m_agentCode;
    bool autoUse = env.m_autoUseAccount != 0;
    if (online && autoUse) {
        if (!remembered.record.found || !passwordMatch) {
            autoUse = false;
        } else {
            record = remembered.record;
            record[U::Password] = env.m_accountPassword;
        }
        record[U::AgentId].clear();
        if (!env.m_serviceAgent.empty()) {
            if (CheckAgentCode(env.m_serviceAgent, env.m_agentCode))
                record[U::AgentId] = env.m_serviceAgent;
            else
                autoUse = false;
        }
    }

    // 4. The price by the album's title.
    const std::string title = GetAlbumTypeTitle(*album);
    const float price = online || service ? GetAlbumPriceData(title, album->m_pageCount) : album->m_basePrice;
    album->m_basePrice = price;

    OrderUpload::Request request;
    if (online) {
        // 5. The wizard.
        SummitSteps steps(autoUse, env.m_templateSet);
        steps.Start(record, keptCode, title, album->m_pageCount, price);
        CSummit wizard(steps, album, &view);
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
        if (wizard.exec() != QDialog::Accepted)
            return;
        const tagUSERINFO row = ReadUserInfo(steps.fields.account);
        if (autoUse) {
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
            record = remembered.record;
            record[U::Password].clear();
        }
        record.quantity = 1;
        record.discountRate = 1.0f;
        record.unitPrice = record.totalPrice = price;
        if (format == 4) {
            QFileDialog save(&view, QString(), QDir(folder).filePath(QStringLiteral("上传画册")),
                             QStringLiteral("上传文件(*.smt);;所有文件(*.*)"));
            save.setAcceptMode(QFileDialog::AcceptSave);
            save.setDefaultSuffix(QStringLiteral("smt"));
            if (save.exec() != QDialog::Accepted || save.selectedFiles().isEmpty())
                return;
            request.uploadFilePath = save.selectedFiles().first();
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
    const auto pages = std::make_shared<const AlbumPageSnapshot>(*album);
    request.record = record;
    request.album = &pages->Album();
    request.render = RendererOf(pages);
    request.upload = online;
    request.folder = folder;
    request.format = format;
    request.askOverwrite = [&view](const QString& question) { return AskOverwriteFromWorker(&view, question); };
    OrderUpload::Result result;
    {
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

void Install(CFolvexView& view)
{
    view.SetCommandHandler(IDC_SUBMIT, [&view] { OnSubmitAlbum(view); });
    view.SetCommandHandler(IDD_GETPRICE, [&view] { OnGetAlbumPrice(view); });
    view.SetCommandHandler(IDR_ORDERLIST, [&view] { OnOrderList(view); });
}

} // namespace order_commands
