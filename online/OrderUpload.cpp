#include "online/OrderUpload.h"

#include "document/CAlbumData.h"
#include "document/CEnvParam.h"
#include "online/CSmtpOp.h"
#include "online/CftpOp.h"
#include "online/MailServiceSettings.h"
#include "online/OrderInfoFile.h"
#include "online/OrderQueries.h"
#include "online/RemoteDatabase.h"
#include "online/UserAccounts.h"
#include "platform/AppPaths.h"
#include "platform/Gbk.h"
#include "platform/ProgressState.h"

#include <QDir>

#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QUuid>
#include <climits>

using U = tagUSERINFO;

namespace {

QString notSubmitted()
{
    return QStringLiteral("尚未提交");
}

OrderUpload::Result ended(OrderUpload::Outcome outcome, const QString& message)
{
    OrderUpload::Result result;
    result.outcome = outcome;
    result.message = message;
    return result;
}

bool stopped(const platform::ProgressState& progress)
{
    return !progress.keepGoing || !progress.running;
}

// Deletes the run's temporary file however the run ends.
struct TemporaryFile {
    QString path;
    ~TemporaryFile()
    {
        if (!path.isEmpty())
            QFile::remove(path);
    }
};

} // namespace

std::string OrderUpload::ConfirmationText(const std::string& orderNumber)
{
    return platform::Gbk("您已成功地上传了画册数据，您的定单号为：") + orderNumber +
           platform::Gbk(",\r\n\r\n请您尽快电话或E-MAIL联系我公司以确认定单，\r\n\r\n以便公司及时为您提供服务!");
}

QString OrderUpload::TemporaryPath(const QString& runId)
{
    const QString folder = platform::paths::PrivateTempDir();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("~$sfile%1.~mt").arg(runId));
}

OrderUpload::Result OrderUpload::Run(const Request& request, platform::ProgressState& progress)
{
    phase = 1;
    progress.SetStatus(QStringLiteral("画册数据生成中......"));
    if (!request.album)
        return ended(Outcome::Failed, QStringLiteral("没有可以制作的画册。"));
    Result result = request.upload ? submit(request, progress) : produceLocally(request, progress);
    if (result.outcome != Outcome::Done && stopped(progress)) {
        result.outcome = Outcome::Cancelled;
        result.message = notSubmitted();
    }
    return result;
}

OrderUpload::Result OrderUpload::produceLocally(const Request& request, platform::ProgressState& progress)
{
    Result result;
    result.record = request.record;
    result.record[U::OrderNumber].clear();
    if (request.format == 4) {
        QString why;
        const int64_t length =
            WriteUploadFile(request.uploadFilePath, result.record, *request.album, request.render, progress, &why);
        if (length == 0) {
            QFile::remove(request.uploadFilePath);
            result.message = why;
            if (!why.isEmpty())
                result.failedFiles << request.uploadFilePath;
            return result;
        }
    } else {
        if (!production_output::CanWrite(request.format)) {
            result.message = QStringLiteral("无法写入这种图片格式。");
            return result;
        }
        production_output::Request output;
        output.folder = request.folder;
        output.format = request.format;
        output.askOverwrite = request.askOverwrite;
        const production_output::Result written =
            production_output::Write(output, *request.album, request.render, progress);
        result.failedFiles = written.failed;
        if (!written.complete) {
            if (!written.failed.isEmpty())
                result.message = QStringLiteral("以下文件未能保存：\n") + written.failed.join(QLatin1Char('\n'));
            return result;
        }
    }
    // The day's production counter needs the connection of this thread.
    if (ConnectDatabase(0))
        CountDailyProduction();
    result.outcome = Outcome::Done;
    return result;
}

OrderUpload::Result OrderUpload::submit(const Request& request, platform::ProgressState& progress)
{
    tagUSERINFO record = request.record;
    record[U::OrderNumber].clear();
    // The account is checked again by the server: an order is only ever made
    // for an account whose password matches.
    const UserInfoAnswer account = AskUserInfo(record[U::AccountId]);
    if (!account.answered)
        return ended(Outcome::Failed, QStringLiteral("无法连接在线服务，画册没有提交。"));
    if (!account.record.found || CheckUserPassword(record[U::AccountId], record[U::Password]) != 2)
        return ended(Outcome::NeedsLogin, QStringLiteral("用户账号或密码不正确，请重新登录!"));
    if (record[U::Email].empty())
        record[U::Email] = account.record[U::Email];

    // The file first: a cancelled or failed generation leaves no order.
    const QString runId = QUuid::createUuid().toString(QUuid::Id128).left(12);
    TemporaryFile temporary{TemporaryPath(runId)};
    if (temporary.path.isEmpty())
        return ended(Outcome::Failed, QStringLiteral("临时文件夹不可用，画册没有提交。"));
    QString why;
    const int64_t length = WriteUploadFile(temporary.path, record, *request.album, request.render, progress, &why);
    if (length == 0 || stopped(progress))
        return ended(Outcome::Failed, why.isEmpty() ? notSubmitted() : why);
    if (length > INT32_MAX)
        return ended(Outcome::Failed, QStringLiteral("画册数据超过 2 GB，无法上传。"));

    const std::string number = CreateOrder(1, record);
    if (number.empty())
        return ended(Outcome::Failed, QStringLiteral("无法创建定单，画册没有提交。"));
    Result result;
    result.orderNumber = number;
    result.record = record;
    SetOrderFileLength(number, static_cast<int>(length));

    progress.SetStatus(QStringLiteral("正在传输画册数据......"));
    progress.SetPosition(0);
    progress.bytesDone = 0;
    progress.bytesTotal = length;
    phase = 2;
    int uploaded = -1;
    {
        CftpOp ftp(&progress);
        ftp.m_maxAttempts = ftpAttempts;
        ftp.m_retryPauseMs = ftpPauseMs;
        // A refused login is retried like a dropped transfer.
        int connected = ftp.Connect(0);
        for (int attempt = 1; connected != 0 && attempt < ftpAttempts && !stopped(progress); ++attempt) {
            QThread::msleep(static_cast<unsigned long>(ftpPauseMs));
            connected = ftp.Connect(0);
        }
        if (connected == 0)
            uploaded = ftp.UploadAndRename(number + ".smt", number + ".smt." + runId.toStdString() + ".part",
                                           temporary.path, "albumdata");
    }
    if (uploaded != 0 || stopped(progress)) {
        if (stopped(progress)) {
            // Cancelled: no reservation stays behind, and no part on the server.
            DeleteReservation(number);
            platform::ProgressState cleanup;
            cleanup.running = true;
            CftpOp ftp(&cleanup);
            ftp.m_timeoutMs = 3000;
            if (ftp.Connect(0) == 0 && ftp.ChangeDirectory("albumdata") == 0)
                ftp.DeleteFile(number + ".smt." + runId.toStdString() + ".part");
        }
        result.outcome = Outcome::Failed;
        result.message = stopped(progress) ? notSubmitted()
                                           : QStringLiteral("无法把画册数据传送到服务器，画册没有提交；"
                                                            "再次提交时将沿用定单号 %1。")
                                                 .arg(QString::fromLatin1(number));
        return result;
    }

    SetOrderStatus(number, platform::Gbk("预定"));
    CountDailyProduction();
    record[U::OrderStatus] = platform::Gbk("预定");
    result.record = record;
    AppendOrderRecord(record);

    CSmtpOp mail;
    mail.m_headerSender = MailServiceSettings::Load().contact;
    mail.m_recipient = record[U::Email];
    mail.m_subject = platform::Gbk("定单信息");
    mail.m_bodyText = ConfirmationText(number);
    result.mailSent = !mail.m_recipient.empty() && mail.SendMail() == 1;
    result.outcome = Outcome::Done;
    return result;
}
