#pragma once

#include "document/tagSYSTEMINFO.h"

#include <QString>

namespace platform {
class ProgressState;
}

// What the download dialog's worker does: one file by HTTP, or from the
// service's first FTP server ("folder/name", or a name in the login
// folder), into the private temporary folder unless a local path is given.
class DownloadFileJob {
public:
    QString remotePath;
    QString localPath; // in: wanted path (HTTP), out: the path written
    bool ftp = false;
    // The service's FTP servers, copied on the GUI thread; the environment's
    // (or the service's) record when empty.
    tagSYSTEMINFO servers;
    int retryPauseMs = 2000;

    // Runs on the calling thread (a worker). True when the file arrived
    // whole; otherwise nothing is left behind.
    [[nodiscard]] bool Run(platform::ProgressState& progress);
};
