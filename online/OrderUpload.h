#pragma once

#include "document/tagSYSTEMINFO.h"
#include "online/UploadFile.h"
#include "online/tagUSERINFO.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <string>

class CAlbumData;

namespace platform {
class ProgressState;
}

// The work of the upload dialog (CSummitData), run on its worker: local
// production into picture files or an upload file, or the online order:
// the account checked on the service again, the upload file generated
// into the private temporary folder, the order row created (or the open
// reservation of the same album taken again), the file uploaded to
// "albumdata/<order>.smt" and verified, the status "预定", the day's
// production counter, "orderinfo.txt" and the confirmation mail. Nothing here
// shows a window; the dialog shows the outcome after the worker has ended.
class OrderUpload {
public:
    enum class [[nodiscard]] Outcome {
        Done,
        Cancelled,  // "尚未提交": nothing was submitted
        Failed,     // message says why
        NeedsLogin, // the account is unknown or its password does not match
    };

    struct Request {
        tagUSERINFO record;
        const CAlbumData* album = nullptr;
        SlotRenderer render;
        bool upload = false; // online order
        // Local production: the format 0..3 into folder, or 4 into uploadFilePath.
        QString folder;
        int format = 0;
        QString uploadFilePath;
        std::function<int(const QString&)> askOverwrite;
        // The service's FTP servers, a copy taken on the user-interface
        // thread; read from the environment by the worker when empty.
        tagSYSTEMINFO servers;
    };

    struct [[nodiscard]] Result {
        Outcome outcome = Outcome::Failed;
        QString message;
        std::string orderNumber;
        bool mailSent = false;
        tagUSERINFO record; // as the order was created
        QStringList failedFiles;
    };

    // 1 generating, 2 transferring: the dialog's remaining-time rule.
    std::atomic<int> phase{1};

    Result Run(const Request& request, platform::ProgressState& progress);

    // The order mail's text for the order number.
    static std::string ConfirmationText(const std::string& orderNumber);
    // The temporary upload file of a run.
    static QString TemporaryPath(const QString& runId);

    // Bounds of the FTP retries (tests shorten them).
    int ftpAttempts = 30;
    int ftpPauseMs = 2000;

private:
    Result produceLocally(const Request& request, platform::ProgressState& progress);
    Result submit(const Request& request, platform::ProgressState& progress);
};
