/*
 * Produces an album locally or submits it as an online order, reporting progress while it works
 * and an outcome at the end. For an online order two threads share one temporary file: the worker
 * writes it while a second thread sends it to the server under a part name. The order row is
 * created once the file is whole, and the part then takes the order's number as its name. Run
 * chooses the path and turns an unfinished result into a cancelled one when progress was stopped.
 * Cleanup of thread and temporary file is tied to object lifetime, so early returns need none of
 * their own.
 */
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

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <thread>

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

// Either flag ends the run. This looks at the dialog's progress; the upload thread has its own
// ProgressState, to which Finish passes a stop on.
[[nodiscard]] bool stopped(const platform::ProgressState& progress)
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

// The upload of the part file on a thread of its own, following the file
// while it is generated. Joined however the run ends.
class PartUpload {
public:
    PartUpload(std::string part, QString path, int attempts, int pauseMs, tagSYSTEMINFO servers)
        : m_part(std::move(part)), m_path(std::move(path)), m_attempts(attempts), m_pauseMs(pauseMs),
          m_servers(std::move(servers)), m_ftp(&m_transfer)
    {
        // The flags and retry limits are set before the thread starts, because run() uses them
        // from its first step.
        m_transfer.running = true;
        m_ftp.m_maxAttempts = attempts;
        m_ftp.m_retryPauseMs = pauseMs;
        m_thread = std::thread([this] { run(); });
    }
    // Destroying a std::thread that is still joinable terminates the program, so each early return
    // in submit depends on this join.
    ~PartUpload() { Stop(); }
    PartUpload(const PartUpload&) = delete;
    PartUpload& operator=(const PartUpload&) = delete;

    // True while the file may still grow. The upload asks for it through a callback, to tell the
    // present end of the file from its final end.
    std::atomic<bool> generating{true};

    // May be called repeatedly: after the first join the thread is no longer joinable. Clearing
    // keepGoing asks a running transfer to end, and the join waits until it has.
    void Stop()
    {
        generating = false;
        m_transfer.keepGoing = false;
        if (m_thread.joinable())
            m_thread.join();
    }

    // Waits for the part while the dialog shows its bytes (and Cancel stops
    // it), then gives it its name: 0 when the file is there whole.
    int Finish(platform::ProgressState& progress, const std::string& remoteName, int64_t size)
    {
        while (!m_done) {
            if (!progress.keepGoing || !progress.running)
                m_transfer.keepGoing = false;
            progress.bytesDone = int64_t(m_transfer.bytesDone);
            progress.bytesTotal = size;
            // The scale is 0 to 200: 100 of 400 bytes gives position 50. The product is formed in
            // 64 bits because bytes times 200 soon exceeds an int, and the lower bound of 1 avoids
            // dividing by zero.
            progress.SetPosition(static_cast<int>(int64_t(m_transfer.bytesDone) * 200 / std::max<int64_t>(size, 1)));
            progress.SetStatus(m_transfer.Status().isEmpty() ? progress.Status() : m_transfer.Status());
            QThread::msleep(50);
        }
        // Once the thread is joined, m_ftp belongs to this thread alone and can be used for the
        // rename.
        Stop();
        // A failed upload returns its own code; 1 stands for a stop that came after the upload had
        // succeeded, so the part is not renamed then.
        if (m_uploaded != 0 || !progress.keepGoing || !progress.running)
            return m_uploaded != 0 ? m_uploaded.load() : 1;
        // Stop() has just cleared this flag, and the rename works on the same transfer state.
        m_transfer.keepGoing = true;
        progress.bytesDone = size;
        progress.SetPosition(200);
        return m_ftp.RenameUploaded(m_part, remoteName, size, "albumdata");
    }

    // Best effort, on a connection of its own: the part of a run that ends
    // without an order.
    void DeletePart()
    {
        // A fresh state is needed because m_transfer has been told to stop. Call Stop() first, so
        // that the thread is not still writing the part being deleted.
        platform::ProgressState cleanup;
        cleanup.running = true;
        CftpOp ftp(&cleanup);
        if (connect(ftp) == 0 && ftp.ChangeDirectory("albumdata") == 0)
            (void)ftp.DeleteFile(m_part); // a part left behind is named for this run only
    }

private:
    void run()
    {
        // A refused login is retried like a dropped transfer.
        int connected = connect(m_ftp);
        // Counts from 1 because the first try was made above: 30 attempts mean that one and up to
        // 29 more, with a pause before each.
        for (int attempt = 1; connected != 0 && attempt < m_attempts && m_transfer.keepGoing; ++attempt) {
            QThread::msleep(static_cast<unsigned long>(m_pauseMs));
            connected = connect(m_ftp);
        }
        if (connected == 0)
            m_uploaded = m_ftp.UploadPart(m_part, m_path, "albumdata", [this] { return generating.load(); });
        // Set last, also after a failure: Finish waits for it and then relies on m_uploaded being
        // final.
        m_done = true;
    }

    int connect(CftpOp& ftp) const
    {
        return m_servers.server0Address.empty() ? ftp.Connect(0) : ftp.Connect(m_servers, 0);
    }

    const std::string m_part;
    const QString m_path;
    const int m_attempts;
    const int m_pauseMs;
    const tagSYSTEMINFO m_servers;
    platform::ProgressState m_transfer;
    CftpOp m_ftp;
    // Starts non-zero, so a run that never gets a connection counts as failed.
    std::atomic<int> m_uploaded{-1};
    std::atomic<bool> m_done{false};
    // Declared last, so that every member the thread uses is constructed before it.
    std::thread m_thread;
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
    // A result that is already Done stays so even if Cancel came late, as the order or the files
    // exist by then.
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
        // Written beside the chosen file and renamed over it when whole: a
        // failure leaves whatever was there.
        const QString partial = request.uploadFilePath + QStringLiteral(".~part");
        QString why;
        const int64_t length = WriteUploadFile(partial, result.record, *request.album, request.render, progress, &why);
        // The rename is tried only for a non-zero length, so a failed generation never replaces
        // the chosen file.
        if (length == 0 || std::rename(QFile::encodeName(partial).constData(),
                                       QFile::encodeName(request.uploadFilePath).constData()) != 0) {
            QFile::remove(partial);
            // An empty reason with a non-zero length means the rename failed, which gets the
            // storage message. With length 0 an empty reason stays empty and no failed file is
            // listed; Run supplies the text if the run was stopped.
            result.message = why.isEmpty() && length != 0 ? QStringLiteral("数据存储发生错误!") : why;
            if (!result.message.isEmpty())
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
    // Reached whether or not the counter could be updated, since the output is already written.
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
    // No answer is kept apart from a wrong login: sending the user back to the login would not
    // help while the service is unreachable.
    if (!account.answered)
        return ended(Outcome::Failed, QStringLiteral("无法连接在线服务，画册没有提交。"));
    if (!account.record.found || CheckUserPassword(record[U::AccountId], record[U::Password]) != 2)
        return ended(Outcome::NeedsLogin, QStringLiteral("用户账号或密码不正确，请重新登录!"));
    if (record[U::Email].empty())
        record[U::Email] = account.record[U::Email];

    // The file first: a cancelled or failed generation leaves no order. The
    // upload follows the file while it is written, under a part name of this
    // run; the part gets the order's name once the order exists.
    const QString runId = QUuid::createUuid().toString(QUuid::Id128).left(12);
    // Declared before the upload and so destroyed after it: the thread has been joined before the
    // file it reads is removed.
    TemporaryFile temporary{TemporaryPath(runId)};
    if (temporary.path.isEmpty())
        return ended(Outcome::Failed, QStringLiteral("临时文件夹不可用，画册没有提交。"));
    {
        // Creates the file empty, so that it exists when the upload thread starts; the block
        // closes it again before the generator writes to it.
        QFile start(temporary.path);
        if (!start.open(QIODevice::WriteOnly))
            return ended(Outcome::Failed, QStringLiteral("数据存储发生错误!"));
    }
    const std::string part = "album-" + runId.toStdString() + ".part";
    PartUpload upload(part, temporary.path, ftpAttempts, ftpPauseMs, request.servers);

    QString why;
    const int64_t length = WriteUploadFile(temporary.path, record, *request.album, request.render, progress, &why);
    // Must follow the generation directly: Finish waits for an upload that takes this flag as the
    // sign that the file is complete.
    upload.generating = false;
    // The length is stored as an int, so 2147483647 bytes is the largest file accepted.
    if (length == 0 || stopped(progress) || length > INT32_MAX) {
        upload.Stop();
        upload.DeletePart();
        if (length > INT32_MAX)
            why = QStringLiteral("画册数据超过 2 GB，无法上传。");
        return ended(Outcome::Failed, why.isEmpty() ? notSubmitted() : why);
    }

    // The non-zero argument makes the row a reservation ("预约单"), which it remains until the
    // transfer has succeeded.
    const std::string number = CreateOrder(1, record);
    if (number.empty()) {
        upload.Stop();
        upload.DeletePart();
        return ended(Outcome::Failed, QStringLiteral("无法创建定单，画册没有提交。"));
    }
    Result result;
    result.orderNumber = number;
    result.record = record;
    SetOrderFileLength(number, static_cast<int>(length));

    progress.SetStatus(QStringLiteral("正在传输画册数据......"));
    progress.SetPosition(0);
    phase = 2;
    const int uploaded = upload.Finish(progress, number + ".smt", length);
    if (uploaded != 0 || stopped(progress)) {
        // After a plain transfer failure the reservation is kept on purpose: CreateOrder finds it
        // by account, album type and page count at the next try, which is why the message can
        // promise the same number.
        if (stopped(progress)) {
            // Cancelled: no reservation stays behind, and no part on the server.
            DeleteReservation(number);
            upload.DeletePart();
        }
        result.outcome = Outcome::Failed;
        result.message = stopped(progress) ? notSubmitted()
                                           : QStringLiteral("无法把画册数据传送到服务器，画册没有提交；"
                                                            "再次提交时将沿用定单号 %1。")
                                                 .arg(QString::fromLatin1(number));
        return result;
    }

    // From here on the row is neither reused by CreateOrder nor removable by DeleteReservation, as
    // both ask for "预约单".
    SetOrderStatus(number, platform::Gbk("预定"));
    CountDailyProduction();
    // The local record needs the new status too, before it is copied to the result and appended to
    // the order list.
    record[U::OrderStatus] = platform::Gbk("预定");
    result.record = record;
    AppendOrderRecord(record);

    CSmtpOp mail;
    mail.m_headerSender = MailServiceSettings::Load().contact;
    mail.m_recipient = record[U::Email];
    mail.m_subject = platform::Gbk("定单信息");
    mail.m_bodyText = ConfirmationText(number);
    // The order stands whether or not the mail goes out; without a recipient no sending is tried
    // and mailSent is false.
    result.mailSent = !mail.m_recipient.empty() && mail.SendMail() == 1;
    result.outcome = Outcome::Done;
    return result;
}
