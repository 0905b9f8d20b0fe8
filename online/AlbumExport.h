#pragma once

#include "online/ViewerFileFormat.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <atomic>
#include <string>

class AlbumPageSnapshot;

namespace platform {
class ProgressState;
}

// The export of an album as a self-viewing file or as page pictures, run on
// a worker from copies of the pages (AlbumPageSnapshot). Pages render side
// by side and are written in file order.
class AlbumExport {
public:
    struct Options {
        QString outputPath;   // the file, or in picture mode the folder
        std::string password; // GBK; empty: none
        int resolutionIndex = 0;
        bool pictureMode = false;
    };

    // The front program and the three background pictures (194, 195, 196).
    struct Assets {
        QByteArray viewer;
        std::array<QByteArray, viewer_file::kBackgroundCount> backgrounds;
    };

    enum class [[nodiscard]] Result { Written, Cancelled, Failed };

    // Reads the viewer and its backgrounds from the program's resources;
    // false when one is missing.
    [[nodiscard]] static bool LoadAssets(Assets& assets);

    // The page files picture mode writes into folder, "page%d.jpg", that
    // exist already.
    static QStringList ExistingPageFiles(const QString& folder, int slotCount);

    // The worker: writes the output and the progress (0..200). A
    // self-viewing file is written beside its target and renamed over it
    // when complete, so that Cancel or a failure leaves a previous file as it
    // was. Failures are told (ShowMessage) with the page or cause.
    static Result Run(const AlbumPageSnapshot& pages, const Options& options, const Assets& assets,
                      platform::ProgressState& progress, const std::atomic<bool>& keepGoing);

    // The trailer's album values and picture resolution for these options.
    static viewer_file::ViewerTrailer TrailerFor(const AlbumPageSnapshot& pages, const Options& options);
};
