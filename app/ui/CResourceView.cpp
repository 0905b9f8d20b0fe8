#include "app/ui/CResourceView.h"

#include "document/CEnvParam.h"
#include "library/ResourceLinks.h"
#include "online/DownloadFileJob.h"
#include "platform/AppPaths.h"
#include "platform/ProgressState.h"
#include "app/ui/CWinXPButtonST.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QGuiApplication>
#include <QListWidget>
#include <QPointer>
#include <QResizeEvent>
#include <QTemporaryFile>
#include <QThread>

#ifdef VELMORA_HAVE_WEBENGINE
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#endif

#include <unistd.h>

namespace {

#ifdef VELMORA_HAVE_WEBENGINE
// The pane's page: clicked links go through the pane, other navigations
// only to web addresses (and the local file the pane was asked to show),
// and no page opens a window.
class ResourcePage : public QWebEnginePage {
public:
    ResourcePage(QWebEngineProfile* profile, CResourceView& pane) : QWebEnginePage(profile, &pane), m_pane(pane) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool) override
    {
        if (type == NavigationTypeLinkClicked)
            return m_pane.FollowLink(url);
        const QString scheme = url.scheme().toLower();
        return scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
               scheme == QLatin1String("data") || scheme == QLatin1String("about") || url == m_pane.Address();
    }
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }

private:
    CResourceView& m_pane;
};
#endif

// A local page as text: an MHTML document's soft line breaks and "=3D"
// undone so that its anchors can be read.
QString localPageText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.read(16 * 1024 * 1024);
    if (path.endsWith(QStringLiteral(".mht"), Qt::CaseInsensitive)) {
        bytes.replace("=\r\n", "").replace("=\n", "").replace("=3D", "=");
    }
    return QString::fromUtf8(bytes);
}

} // namespace

bool CResourceView::WebEngineUsable()
{
#ifdef VELMORA_HAVE_WEBENGINE
    return qEnvironmentVariableIntValue("VELMORA_NO_WEBENGINE") != 1;
#else
    return false;
#endif
}

CResourceView::CResourceView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("view"));
#ifdef VELMORA_HAVE_WEBENGINE
    if (WebEngineUsable()) {
        // The browser's sandbox refuses to start as root; only then is it off.
        if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        auto* view = new QWebEngineView(this);
        // Nothing of the pages is kept on disk, and nothing is downloaded by the browser.
        auto* profile = new QWebEngineProfile(view);
        connect(profile, &QWebEngineProfile::downloadRequested, view,
                [](QWebEngineDownloadRequest* download) { download->cancel(); });
        view->setPage(new ResourcePage(profile, *this));
        m_browser = view;
    }
#endif
    if (!m_browser) {
        m_title = new QLabel(this);
        m_title->setObjectName(QStringLiteral("address"));
        m_title->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_links = new QListWidget(this);
        m_links->setObjectName(QStringLiteral("links"));
        connect(m_links, &QListWidget::itemActivated, this,
                [this](QListWidgetItem* item) { FollowLink(item->data(Qt::UserRole).toUrl()); });
    }
    m_back = new CWinXPButtonST(this);
    m_back->setObjectName(QStringLiteral("button178"));
    m_back->setText(QStringLiteral("返  回"));
    m_back->m_font = QFont(QStringLiteral("宋体"));
    m_back->m_font.setPixelSize(14);
    m_back->m_bgIn = m_back->m_bgOut = m_back->m_bgFocus = QColor(208, 212, 221);
    m_back->setGeometry(300, 20, 70, 20);
    connect(m_back, &QAbstractButton::clicked, this, &CResourceView::backRequested);
}

CResourceView::~CResourceView() = default;

void CResourceView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int w = width(), h = height();
    if (m_browser)
        m_browser->setGeometry(rect());
    if (m_links) {
        m_title->setGeometry(8, 4, w - 16, 22);
        m_links->setGeometry(8, 30, w - 16, h - 38);
    }
    // The ribbon style has no back button of its own elsewhere.
    const bool ribbon = Env().m_interfaceStyle == 1;
    m_back->setVisible(ribbon);
    if (ribbon) {
        m_back->setGeometry(w - 150, h - 41, 100, 26);
        m_back->raise();
    }
}

void CResourceView::navigate(const QString& address)
{
    QUrl url = QUrl::fromUserInput(address, QString(), QUrl::AssumeLocalFile);
    if (QFileInfo(address).isAbsolute())
        url = QUrl::fromLocalFile(address);
    m_address = url;
    const QString scheme = url.scheme().toLower();
    if (!url.isLocalFile() && scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return;
#ifdef VELMORA_HAVE_WEBENGINE
    if (auto* view = qobject_cast<QWebEngineView*>(m_browser)) {
        view->load(url);
        return;
    }
#endif
    listLinksOf(url);
}

bool CResourceView::FollowLink(const QUrl& url)
{
    switch (resource_links::Decide(url, m_serviceHosts)) {
    case resource_links::Action::Navigate:
        if (!m_browser)
            navigate(url.toString());
        return true;
    case resource_links::Action::InstallSample:
        // After the click has returned: the install runs a dialog.
        QMetaObject::invokeMethod(
            this, [this, url] {
                if (m_installSample)
                    m_installSample(url);
            },
            Qt::QueuedConnection);
        return false;
    case resource_links::Action::Ignore:
    default:
        return false;
    }
}

void CResourceView::listLinksOf(const QUrl& address)
{
    m_links->clear();
    m_title->setText(address.toDisplayString());
    if (address.isLocalFile()) {
        showLinks(address, localPageText(address.toLocalFile()));
        return;
    }
    // A web page is fetched beside the user interface and listed when it arrived.
    const QString temp = platform::paths::PrivateTempDir();
    if (temp.isEmpty())
        return;
    QTemporaryFile target(temp + QStringLiteral("/page-XXXXXX.html"));
    if (!target.open())
        return;
    const QString path = target.fileName();
    target.setAutoRemove(false);
    target.close();
    QThread* fetch = QThread::create([pane = QPointer<CResourceView>(this), address, path] {
        platform::ProgressState progress;
        progress.keepGoing = true;
        DownloadFileJob job;
        job.remotePath = address.toString();
        job.localPath = path;
        const QString html = job.Run(progress) ? localPageText(path) : QString();
        QFile::remove(path);
        // Handed to the user interface, where a pane closed meanwhile is seen.
        QMetaObject::invokeMethod(
            qApp, [pane, address, html] {
                if (pane && address == pane->m_address)
                    pane->showLinks(address, html);
            },
            Qt::QueuedConnection);
    });
    connect(fetch, &QThread::finished, fetch, &QObject::deleteLater);
    fetch->start();
}

void CResourceView::showLinks(const QUrl& address, const QString& html)
{
    m_links->clear();
    for (const resource_links::Link& link : resource_links::ExtractLinks(html, address)) {
        auto* item = new QListWidgetItem(link.text + QStringLiteral("  —  ") + link.url.toDisplayString(), m_links);
        item->setData(Qt::UserRole, link.url);
    }
    emit linksListed(address);
}
