#pragma once

#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <functional>

class CWinXPButtonST;
class ResourceBrowser;
class QLabel;
class QListWidget;

// The HTML resource pane of the main view ("view", 177): the service's
// template page or the local help, shown in place of the canvas. A link
// the user clicks is followed only when it is a web address; an album
// sample ("model" in the address, from the service's own hosts) is handed
// to the main view to download and install, and followed afterwards. Links
// never open a second window.
//
// The page is shown by Qt WebEngine, loaded with the first pane. Where it
// cannot run (built without it or under the address sanitizer, its library
// missing, or VELMORA_NO_WEBENGINE=1), the pane lists the page's links
// instead, which work the same way.
class CResourceView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBackCommand = 178;

    explicit CResourceView(QWidget* parent = nullptr);
    ~CResourceView() override;

    // Whether pages are shown by WebEngine in this process (loads it).
    [[nodiscard]] static bool WebEngineUsable();

    // Shows a page: a web address, or a local file.
    Q_INVOKABLE void navigate(const QString& address);
    QUrl Address() const { return m_address; }
    // The hosts album samples may come from.
    void SetServiceHosts(const QStringList& hosts) { m_serviceHosts = hosts; }
    // What the pane does with a link the user followed; true when it shows
    // the link's page itself.
    bool FollowLink(const QUrl& url);

    // Album samples go here (the main view downloads and installs them).
    std::function<void(const QUrl&)> m_installSample;

    [[nodiscard]] bool ShowsPage() const { return m_browser != nullptr; }
    // The plain list of links (null while a browser shows the page).
    QListWidget* LinkList() const { return m_links; }
    QWidget* Browser() const { return m_browser; }
    CWinXPButtonST* BackButton() const { return m_back; }

signals:
    // The back button (command 178 to the main view).
    void backRequested();
    // The fallback list was filled for the address.
    void linksListed(const QUrl& address);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void listLinksOf(const QUrl& address);
    void showLinks(const QUrl& address, const QString& html);

    QUrl m_address;
    QStringList m_serviceHosts;
    QWidget* m_browser = nullptr;
    ResourceBrowser* m_webBrowser = nullptr; // the same object as m_browser
    QListWidget* m_links = nullptr;
    QLabel* m_title = nullptr;
    CWinXPButtonST* m_back = nullptr;
};
