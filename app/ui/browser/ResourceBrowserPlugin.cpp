// The HTML pane's browser on Qt WebEngine, built as a library of its own
// that the pane loads when it is first made.
#include "app/ui/ResourceBrowser.h"

#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace {

// Clicked links go through the pane, other navigations only to web
// addresses (and the local file the pane was asked to show), and no page
// opens a window.
class ResourcePage : public QWebEnginePage {
public:
    ResourcePage(QWebEngineProfile* profile, const ResourceBrowser::Hooks& hooks, QObject* parent)
        : QWebEnginePage(profile, parent), m_hooks(hooks)
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool) override
    {
        if (type == NavigationTypeLinkClicked)
            return m_hooks.followLink && m_hooks.followLink(url);
        const QString scheme = url.scheme().toLower();
        return scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
               scheme == QLatin1String("data") || scheme == QLatin1String("about") ||
               (m_hooks.address && url == m_hooks.address());
    }
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }

private:
    ResourceBrowser::Hooks m_hooks;
};

class WebResourceBrowser : public QWebEngineView, public ResourceBrowser {
public:
    WebResourceBrowser(QWidget* parent, ResourceBrowser::Hooks hooks) : QWebEngineView(parent)
    {
        // Nothing of the pages is kept on disk, and nothing is downloaded by the browser.
        auto* profile = new QWebEngineProfile;
        connect(profile, &QWebEngineProfile::downloadRequested, this,
                [](QWebEngineDownloadRequest* download) { download->cancel(); });
        auto* page = new ResourcePage(profile, hooks, this);
        // A profile may go only after its pages: this one goes with its page.
        profile->setParent(page);
        setPage(page);
    }

    QWidget* Widget() override { return this; }
    void Load(const QUrl& url) override { load(url); }
};

} // namespace

extern "C" Q_DECL_EXPORT ResourceBrowser* velmora_create_resource_browser(QWidget* parent, ResourceBrowser::Hooks hooks)
{
    return new WebResourceBrowser(parent, std::move(hooks));
}
