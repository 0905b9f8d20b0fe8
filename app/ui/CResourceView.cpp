#include "app/ui/CResourceView.h"

#include "document/CEnvParam.h"
#include "library/ResourceLinks.h"
#include "online/DownloadFileJob.h"
#include "platform/AppPaths.h"
#include "platform/CrossThread.h"
#include "platform/ProgressState.h"
#include "app/ui/CWinXPButtonST.h"
#include "app/ui/ResourceBrowser.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLibrary>
#include <QListWidget>
#include <QOpenGLContext>
#include <QPointer>
#include <QResizeEvent>
#include <QSurfaceFormat>
#include <QTemporaryFile>
#include <QThread>

#include <dlfcn.h>
#include <unistd.h>

#if QT_CONFIG(opengl)
// Qt's own (exported by Qt GUI, declared only in its private headers).
Q_GUI_EXPORT QOpenGLContext* qt_gl_global_share_context();
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
#endif

namespace {

#ifdef VELMORA_HAVE_WEBENGINE
// The browser draws with OpenGL contexts shared with one of the application,
// which Qt makes at start only when asked before the application exists (at
// a cost at every start): it is made here, before the browser is loaded.
void shareOpenGlContexts()
{
#if QT_CONFIG(opengl)
    if (qt_gl_global_share_context())
        return;
    // Kept for the process's life; set also when it cannot be made (as Qt
    // does: the browser then draws without it rather than failing).
    auto* context = new QOpenGLContext;
    context->setFormat(QSurfaceFormat::defaultFormat());
    context->create();
    qt_gl_set_global_share_context(context);
#endif
}

// The browser library's entry, loaded once (and kept) the first time it is
// asked for; null when it cannot be loaded.
CreateResourceBrowserFunction browserFactory()
{
    static const CreateResourceBrowserFunction factory = []() -> CreateResourceBrowserFunction {
        Dl_info self{};
        if (::dladdr(reinterpret_cast<void*>(&CResourceView::WebEngineUsable), &self) == 0 || !self.dli_fname)
            return nullptr;
        // The browser's sandbox refuses to start as root; only then is it off.
        if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        shareOpenGlContexts();
        // Beside the code that asks (the layer library, or the program in the
        // build folder); an installed program has it in its library folder.
        const QString here = QFileInfo(QString::fromLocal8Bit(self.dli_fname)).absolutePath() + QLatin1Char('/');
        QString path = here + QLatin1String(kResourceBrowserLibrary);
#ifdef VELMORA_PROGRAM_LIBRARY_DIR
        if (!QFileInfo::exists(path))
            path = here + QStringLiteral(VELMORA_PROGRAM_LIBRARY_DIR "/") + QLatin1String(kResourceBrowserLibrary);
#endif
        QLibrary library(path);
        auto factory = reinterpret_cast<CreateResourceBrowserFunction>(library.resolve(kCreateResourceBrowserSymbol));
        if (!factory)
            qWarning("velmora: no browser for the HTML pane (%s)", qPrintable(library.errorString()));
        return factory;
    }();
    return factory;
}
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
    return qEnvironmentVariableIntValue("VELMORA_NO_WEBENGINE") != 1 && browserFactory() != nullptr;
#else
    return false;
#endif
}

CResourceView::CResourceView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("view"));
#ifdef VELMORA_HAVE_WEBENGINE
    if (WebEngineUsable()) {
        ResourceBrowser::Hooks hooks;
        hooks.followLink = [this](const QUrl& url) { return FollowLink(url); };
        hooks.address = [this] { return m_address; };
        m_webBrowser = browserFactory()(this, std::move(hooks));
        m_browser = m_webBrowser->Widget();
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
    if (m_webBrowser) {
        m_webBrowser->Load(url);
        return;
    }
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
        // After the click has returned: the install runs a dialog. The link
        // is followed once it has closed, as any other link.
        QMetaObject::invokeMethod(
            this, [pane = QPointer<CResourceView>(this), url] {
                if (pane && pane->m_installSample)
                    pane->m_installSample(url);
                if (pane)
                    pane->navigate(url.toString());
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
        platform::PostTo(qApp, [pane, address, html] {
            if (pane && address == pane->m_address)
                pane->showLinks(address, html);
        });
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
