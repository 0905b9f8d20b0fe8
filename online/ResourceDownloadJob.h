#pragma once

#include "document/tagRESPARAM.h"
#include "document/tagSYSTEMINFO.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace platform {
class ProgressState;
}

// The worker of the resource download dialog (235): fetches the library
// resources an album misses from the service's FTP servers into the user's
// library folders, unpacks packages and records each resource in
// "Resource.ini" once it is complete on the disk.
//
// Record fields used: string 0 category, 2 missing file name, 3 local
// folder, 5 folder attribute ("可展开" a file that may be a package,
// "复合文件" one package for the whole local folder), 6 package name, 8
// server folder; number 1 the server slot.
class ResourceDownloadJob {
public:
    std::vector<tagRESPARAM> records;
    // Complete the records from the service's resource table first (on the
    // worker, over one connection).
    bool completeFromService = true;
    // The service's FTP servers, a copy taken on the GUI thread; read from
    // the service by the worker when empty.
    tagSYSTEMINFO servers;
    // Where the category folders are made; the user's data folder when empty.
    QString libraryFolder;
    int timeoutMs = 3000;

    struct [[nodiscard]] Outcome {
        bool unreachable = false; // a server could not be reached: the run ended there
        QStringList failed;       // missing file names that were not fetched
        int recorded = 0;         // resources recorded in "Resource.ini"
        // What the dialog tells the user at the end; empty when all went well.
        QString Message() const;
    };

    // Runs on the calling thread (a worker); stops before the next record,
    // and within a transfer's time-out inside one, when progress's keep-going
    // flag is cleared.
    Outcome Run(platform::ProgressState& progress);
};
