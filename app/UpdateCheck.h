#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <string>

// What the start-up update check decides from.
struct UpdateCheckInput {
    int packVersion = 0;                      // the update-pack version held in memory
    std::optional<QString> storedPackVersion; // settings value UPDATEPACKVERSION
    std::optional<QString> storedUpdated;     // settings value UPDATED
    bool serviceAnswered = false;             // the system information row was found at start-up
    std::string newestPackVersion;            // version text of the service's update-pack row
    std::string serviceVersion, serviceDate;  // of the product's system information row
    std::string programVersion, programDate;
    int pendingResources = 0;                 // library resources the service has newer
};

struct UpdateDecision {
    // Download the update pack of this version (the updater is then not
    // considered at this start).
    bool download = false;
    int packVersion = 0;
    // Start the updater with the parameters "3,<newer>".
    bool startUpdater = false;
    int newer = 0;
};

// The update check at start-up: a newer update pack is downloaded, or else
// the updater program starts when the program or library resources are out
// of date and the updater is not switched off.
class UpdateCheck {
public:
    static constexpr int kProductId = 3;
    static constexpr int kUpdatePackRow = 11;
    // The release date of this program, compared with the service's.
    static const char* const kProgramReleaseDate;

    static UpdateDecision Decide(const UpdateCheckInput& in);

    // What the check does besides deciding: the service's rows, the count
    // of pending resources, the download and the updater start.
    struct Actions {
        std::function<std::string(int row)> serviceVersionOf; // version text of a row
        std::function<int()> pendingResources;
        // Downloads, verifies and unpacks the pack; stores its version only
        // when all three succeeded.
        std::function<void(int version)> downloadPack;
        std::function<bool(const QString& path, const QStringList& arguments)> startSigned;
    };
    // Reads the settings and the environment, decides and acts; the decision.
    static UpdateDecision Run(const Actions& actions);
};
