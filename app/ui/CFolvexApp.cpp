#include "app/ui/CFolvexApp.h"

#include "platform/DrawnPictureCache.h"

#include "document/CEnvParam.h"
#include "document/CFolvexDoc.h"
#include "document/OnlineServices.h"
#include "document/PreparedAlbumRead.h"
#include "online/SystemInfoQueries.h"
#include "platform/Gbk.h"
#include "platform/Messages.h"
#include "platform/SettingsStore.h"
#include "app/ui/CFolvexView.h"
#include "app/ui/CMainFrame.h"
#include "document/CommandIds.h"
#include "app/ui/RibbonBar.h"
#include "app/AlbumLock.h"
#include "app/DocumentCommands.h"
#include "online/ServiceWorker.h"
#include "app/SignedProgram.h"
#include "app/UpdateCheck.h"
#include "app/UpdatePackWorker.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLibraryInfo>
#include <QMenu>
#include <QScreen>
#include <QThreadPool>
#include <QTimer>
#include <QTranslator>
#include <QVBoxLayout>

#include <utility>

namespace {

const QString kRecentKey = QStringLiteral("Ornavel应用程序\\Velmora\\Recent File List");

// The start-up splash: no caption, one line of text.
std::unique_ptr<QWidget> makeSplash()
{
    auto splash = std::make_unique<QWidget>(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint);
    auto* layout = new QVBoxLayout(splash.get());
    auto* text = new QLabel(QString::fromUtf8(CFolvexApp::kSplashText), splash.get());
    text->setObjectName(QStringLiteral("1136"));
    layout->addWidget(text);
    splash->setStyleSheet(QStringLiteral("background: rgb(223, 234, 245);"));
    splash->resize(360, 80);
    return splash;
}

// Qt splits every fill taller than about a hundred rows over its global
// thread pool and waits for the pieces. While the machine is busy, waking
// many pool threads for each of the first paint's fills costs more than
// one thread doing the pieces in turn; the pixels are the same. The pool
// gets its own limit back after that paint (or when the application ends
// before it). The pool is one per process: the limit is held once.
int g_fillThreadLimit = 0; // the pool's own limit while it is held at one

void holdFillThreads()
{
    QThreadPool* pool = QThreadPool::globalInstance();
    if (g_fillThreadLimit == 0 && pool->maxThreadCount() > 1) {
        g_fillThreadLimit = pool->maxThreadCount();
        pool->setMaxThreadCount(1);
    }
}

void releaseFillThreads()
{
    if (g_fillThreadLimit != 0)
        QThreadPool::globalInstance()->setMaxThreadCount(std::exchange(g_fillThreadLimit, 0));
}

} // namespace

CFolvexApp::CFolvexApp()
{
    m_clock.start();
}

CFolvexApp::~CFolvexApp()
{
    releaseFillThreads();
    // The view is a child of the frame; the environment must not keep it.
    Env().SetMainView(nullptr);
    Env().ForgetDocument(m_document.get());
}

QString CFolvexApp::ApplicationId()
{
    return QStringLiteral("Ornavel.Dravenk") + platform::FromGbk(Env().m_programVersion);
}

bool CFolvexApp::InitInstance(const QStringList& arguments, bool showSplash)
{
    if (!m_qtTranslator) {
        auto translator = std::make_unique<QTranslator>();
        if (translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
            QCoreApplication::installTranslator(translator.get()))
            m_qtTranslator = std::move(translator);
    }
    holdFillThreads();
    std::unique_ptr<QWidget> splash;
    if (showSplash) {
        splash = makeSplash();
        splash->show();
        QApplication::processEvents();
    }
    step("splash");
    // The service is asked while the window is made: an unreachable one
    // must not hold the window up for its connect time-out.
    askService();
    Env().LoadAtStartup();
    step("settings");
    // A file argument opens that album; without one (or when it cannot be
    // opened, after the reader's own message) the first new document starts.
    // Its read needs the settings, and runs while the window is made; an
    // album another running copy holds is not read, as its open is refused.
    const QString file = arguments.isEmpty() ? QString() : arguments.first();
    AlbumLock fileLock;
    const std::unique_ptr<PreparedAlbumRead> readAhead =
        !file.isEmpty() && fileLock.Take(file) ? PreparedAlbumRead::Start(file) : nullptr;
    splash.reset();

    loadRecentFiles();
    step("profile");

    m_document = std::make_unique<CFolvexDoc>();
    m_frame = std::make_unique<CMainFrame>(Env().m_interfaceStyle);
    QObject::connect(m_frame.get(), &CMainFrame::firstPainted, m_frame.get(), releaseFillThreads);
    if (m_firstPaintObserver)
        QObject::connect(m_frame.get(), &CMainFrame::firstPainted, m_frame.get(), m_firstPaintObserver);
    // What the first window drew from text is kept for the next start.
    QObject::connect(m_frame.get(), &CMainFrame::firstPainted, m_frame.get(),
                     [] { (void)DrawnPictureCache::Instance().SaveStartPictures(); });
    m_view = new CFolvexView(m_document.get(), Env().m_interfaceStyle, m_frame.get());
    m_frame->SetView(m_view);
    m_view->SetAccountChecks(AccountChecks::Service());
    m_frame->SetApplicationCommandHandler([this](int id) { OnApplicationCommand(id); });
    QObject::connect(m_view, &CFolvexView::recentFileAdded, m_frame.get(), [this](const QString& path) {
        addRecentFile(QFileInfo(path).absoluteFilePath());
        fillRecentMenu();
    });
    step("template");

    bool opened = false;
    if (!file.isEmpty()) {
        opened = OpenDocumentFile(file, readAhead.get(), &fileLock);
        step(opened ? "open" : "open-failed");
    }
    if (!opened) {
        if (!m_document->OnNewDocument())
            return false;
        step("new");
    }
    fillRecentMenu();

    // The window fits the screen it opens on (a scaled screen is smaller).
    if (const QScreen* screen = m_frame->screen())
        m_frame->resize(m_frame->size().boundedTo(screen->availableGeometry().size()));
    m_frame->show();
    m_view->OnInitPages();
    m_frame->setAcceptDrops(true);
    if (m_document->m_recoveredUnsaved) {
        // Over the shown window, once the event loop runs.
        QTimer::singleShot(0, m_frame.get(), [] {
            platform::ShowMessage(QStringLiteral("程序上次没有正常关闭，未保存的画册已经恢复。请保存它。"),
                                  platform::MB_ICONINFORMATION);
        });
    }
    step("show");
    // The clipboard formats need no registration with Qt: their names are
    // the mime types of the clipboard's data.
    step("clipboard");
    return true;
}

void CFolvexApp::checkForUpdates(const std::string& updatePackVersion, int pendingResources)
{
    UpdateCheck::Actions actions;
    actions.pendingResources = [pendingResources] { return pendingResources; };
    actions.serviceVersionOf = [updatePackVersion](int row) {
        return row == UpdateCheck::kUpdatePackRow ? updatePackVersion : std::string();
    };
    actions.downloadPack = [this](int version) {
        m_updateWorker = std::make_unique<UpdatePackWorker>();
        m_updateWorker->Start(version);
    };
    actions.startSigned = [](const QString& path, const QStringList& arguments) {
        return SignedProgram::StartIfSigned(path, arguments, SignedProgram::InstalledPublicKey());
    };
    UpdateCheck::Run(actions);
}

StartupAnswers CFolvexApp::AskService(OnlineServices& online)
{
    StartupAnswers answers;
    answers.systemInfo = online.ReadSystemInfo(kSystemInfoConfigurationRow);
    if (answers.systemInfo.found) {
        online.CountDailyLogin();
        answers.updatePackVersion = online.ReadSystemInfo(UpdateCheck::kUpdatePackRow).versionText;
        answers.pendingResources = online.CountResourceUpdates();
    }
    return answers;
}

void CFolvexApp::askService()
{
    Env().SetSystemInfo(tagSYSTEMINFO{});
    m_serviceWorker = std::make_unique<ServiceWorker>();
    OnlineServices* online = Env().m_pOnlineServices;
    if (!online) {
        // Nothing to ask: the update check runs as soon as the loop does.
        QMetaObject::invokeMethod(
            m_serviceWorker.get(), [this] { onServiceAnswers({}); }, Qt::QueuedConnection);
        return;
    }
    m_serviceWorker->Run<StartupAnswers>([online] { return AskService(*online); },
                                         [this](const StartupAnswers& answers) { onServiceAnswers(answers); });
}

void CFolvexApp::onServiceAnswers(const StartupAnswers& answers)
{
    Env().SetSystemInfo(answers.systemInfo);
    step("systeminfo");
    if (answers.systemInfo.found)
        step("login");
    checkForUpdates(answers.updatePackVersion, answers.pendingResources);
    step("updatecheck");
    m_serviceAnswered = true;
}

bool CFolvexApp::OpenDocumentFile(const QString& path, PreparedAlbumRead* prepared, AlbumLock* taken)
{
    AlbumLock lock;
    if (taken)
        lock = std::move(*taken);
    if (!lock.Holds(path) && m_view && !m_view->Documents().TakeAlbumLock(path, lock))
        return false;
    if (!m_document->OnOpenDocument(path, prepared))
        return false;
    if (m_view)
        m_view->Documents().KeepAlbumLock(std::move(lock));
    addRecentFile(QFileInfo(path).absoluteFilePath());
    return true;
}

void CFolvexApp::OnApplicationCommand(int id)
{
    switch (id) {
    case ID_FILE_NEW:
        if (m_view && m_view->CanClose())
            (void)m_document->OnNewDocument(); // false: the type choice was cancelled
        break;
    case ID_FILE_OPEN: {
        if (!m_view || !m_view->CanClose())
            break;
        const QString path = QFileDialog::getOpenFileName(m_frame.get(), QStringLiteral("打开"), QString(),
                                                          QStringLiteral("画册文件 (*.vlm)"));
        if (!path.isEmpty())
            (void)OpenDocumentFile(path); // a failed open is told
        break;
    }
    case ID_FILE_SAVE:
        // The view's own save (an untitled album is given a name first);
        // a save changes no page, so the pages are not initialised again.
        if (m_view)
            m_view->OnCommand(VIEW_SAVE_ALBUM);
        fillRecentMenu();
        return;
    default:
        break;
    }
    fillRecentMenu();
    if (m_view) {
        // A new or opened album has its pages initialised; any other
        // command leaves the canvas page as it is.
        m_view->OnInitPages();
        m_view->Relayout();
    }
}

void CFolvexApp::loadRecentFiles()
{
    m_recentFiles.clear();
    for (int i = 1; i <= kRecentFileCount; ++i) {
        const QString path = platform::SettingsStore::GetString(kRecentKey, QStringLiteral("File%1").arg(i));
        if (!path.isEmpty())
            m_recentFiles << path;
    }
}

void CFolvexApp::addRecentFile(const QString& path)
{
    m_recentFiles.removeAll(path);
    m_recentFiles.prepend(path);
    while (m_recentFiles.size() > kRecentFileCount)
        m_recentFiles.removeLast();
    // The menu keeps the list for this run when the settings file cannot.
    std::vector<std::pair<QString, QString>> values;
    for (int i = 0; i < kRecentFileCount; ++i)
        values.emplace_back(QStringLiteral("File%1").arg(i + 1), m_recentFiles.value(i));
    (void)platform::SettingsStore::SetStrings(kRecentKey, values);
}

void CFolvexApp::fillRecentMenu()
{
    RibbonBar* ribbon = m_frame ? m_frame->Ribbon() : nullptr;
    if (!ribbon)
        return;
    QMenu* menu = ribbon->RecentMenu();
    menu->clear();
    for (int i = 0; i < m_recentFiles.size(); ++i) {
        const QString path = m_recentFiles[i];
        QAction* action = menu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(QFileInfo(path).fileName()));
        action->setToolTip(path);
        QObject::connect(action, &QAction::triggered, m_frame.get(), [this, path] {
            if (m_view && m_view->CanClose())
                (void)OpenDocumentFile(path); // a failed open is told
            fillRecentMenu();
        });
    }
    menu->setEnabled(!m_recentFiles.isEmpty());
}

int CFolvexApp::ExitInstance()
{
    if (m_view)
        m_view->Shutdown();
    step("settings-saved");
    const CEnvParam& env = Env();
    const QString program = env.m_programFolder + QString::fromLatin1(kPostRunProgram);
    const QStringList parameters{
        QStringLiteral("%1,%2").arg(kProductId).arg(platform::FromGbk(env.m_systemInfo.releaseDate))};
    if (SignedProgram::StartIfSigned(program, parameters, SignedProgram::InstalledPublicKey()))
        step("post-run");
    return 0;
}
