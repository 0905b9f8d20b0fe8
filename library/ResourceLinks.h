#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

// What the HTML resource pane does with a link the user clicked, and the
// links of a page for the plain list the pane shows when it cannot show
// the page itself.
namespace resource_links {

enum class Action {
    Ignore,        // not followed (not a web address, or a sample from elsewhere)
    Navigate,      // the pane shows the page
    InstallSample, // an album sample: downloaded and installed as a template pack
};

// Only http and https are followed. An address that contains "model" is an
// album sample; it is installed only when its host is one of the service's.
Action Decide(const QUrl& url, const QStringList& serviceHosts);

struct Link {
    QString text;
    QUrl url;
};

// The page's anchors with an href, in page order, resolved against base;
// their text without markup (the address when the text is empty).
QList<Link> ExtractLinks(const QString& html, const QUrl& base);

} // namespace resource_links
