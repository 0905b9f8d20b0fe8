#pragma once

#include "document/tagSYSTEMINFO.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <stop_token>
#include <string>
#include <vector>

// The template gallery's background fetches: template icons and the sample
// pages of network templates, into the gallery's cache folders. Each file
// arrives as "<file>.part" and is renamed when whole; a stop request ends a
// transfer within kStopPollMs-sized waits and removes its part file.
namespace template_downloads {

struct Icon {
    size_t entry = 0;
    std::string address; // remote: "folder/name" (FTP) or a URL (HTTP)
    bool ftp = false;
    QString file; // where the icon goes
};

struct Options {
    tagSYSTEMINFO servers; // a copy; slot 0 is used
    int timeoutMs = 3000;
    int retryPauseMs = 2000;
};

// Fetches the icons in order; arrived(entry) after each one that came whole.
void FetchIcons(const std::vector<Icon>& icons, const Options& options, std::stop_token stop,
                const std::function<void(size_t entry)>& arrived);

// The sample pages of a network template: the remote folder's file names
// (those that are one safe name), sorted. listed(names) once the listing is
// known (nothing when the folder cannot be entered: the local files then
// stand alone); arrived(name) after each file the local folder lacked has
// come whole. Files already in the local folder are not fetched again.
void FetchSamples(const std::string& remoteFolder, const QString& localFolder, const Options& options,
                  std::stop_token stop, const std::function<void(const QStringList& names)>& listed,
                  const std::function<void(const QString& name)>& arrived);

} // namespace template_downloads
