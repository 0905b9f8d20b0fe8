#pragma once

#include "document/tagSYSTEMINFO.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace platform {
class ProgressState;
}

inline constexpr char kUpdatePackName[] = "Kelvropack.pak";
inline constexpr char kUpdatePackFolder[] = "update";

// The background fetch of the update package at start-up. The package
// replaces files the program later runs, so it is unpacked only when its
// detached signature ("Kelvropack.pak.sig", fetched beside it) verifies
// against the publisher key; a package that fails is deleted and the stored
// package version stays as it was.
struct UpdatePackJob {
    QString tempFolder;  // where the package is fetched to
    QString destination; // the folder it unpacks into
    QByteArray publicKey;
    // Unpacks the verified package; true when it succeeded.
    std::function<bool(const QString& packPath, const QString& destination)> unpack;
    platform::ProgressState* progress = nullptr; // a private one when none
    int retryPauseMs = 2000;
    int maxAttempts = 30;
    // The service's FTP servers, copied where the job is made (the GUI
    // thread); the environment's (or the service's) record when empty.
    tagSYSTEMINFO servers;

    // The installation's folders and publisher key, and the environment's
    // server record as it is now.
    static UpdatePackJob Installed();
};

enum class [[nodiscard]] UpdatePackResult { Installed, NotFetched, BadSignature, NotUnpacked };

// Fetches, checks and unpacks the package; on success the environment's
// update-package version is written to the settings.
UpdatePackResult DownloadUpdatePackThread(const UpdatePackJob& job);
