#pragma once

#include "document/OnlineServices.h"

#include <QElapsedTimer>
#include <QStringList>

#include <functional>
#include <memory>

class AlbumLock;
class CFolvexDoc;
class CFolvexView;
class CMainFrame;
class PreparedAlbumRead;
class QTranslator;
class QWidget;
class ServiceWorker;
class UpdatePackWorker;

// What start-up asks the online service, away from the GUI thread.
struct StartupAnswers {
    tagSYSTEMINFO systemInfo;       // the configuration row (found 0: no answer)
    std::string updatePackVersion; // version text of the update pack's row
    int pendingResources = 0;      // library resources the service has newer
};

// The application: what happens between process start and the message
// loop (splash, the service's system information, settings, the document,
// frame and view, the command line, the clipboard formats) and after the
// main window closed (settings, recovery entry, the post-run program).
class CFolvexApp {
public:
    static constexpr int kProductId = kServiceProductId;
    static constexpr const char* kSplashText = "正在初始化Lirvane专业版系统......";
    static constexpr const char* kElementFormat = "AlbumImage";
    static constexpr const char* kPageFormat = "AlbumPage";
    static constexpr const char* kPostRunProgram = "Kelvro.exe";
    static constexpr int kRecentFileCount = 10;

    CFolvexApp();
    ~CFolvexApp();

    // "Ornavel.Dravenk" and the program version.
    static QString ApplicationId();

    // The start-up sequence; false ends the process before the message loop.
    // arguments are the command line without the program name.
    [[nodiscard]] bool InitInstance(const QStringList& arguments, bool showSplash = true);
    // Called at the main window's first paint, which may come inside the
    // start-up sequence (an album named on the command line shows its page
    // initialisation first); set before InitInstance.
    void SetFirstPaintObserver(std::function<void()> observer) { m_firstPaintObserver = std::move(observer); }
    // The shut-down sequence after the last window closed.
    int ExitInstance();

    CMainFrame* MainFrame() const { return m_frame.get(); }
    CFolvexView* View() const { return m_view; }
    CFolvexDoc* Document() const { return m_document.get(); }
    // The steps taken, in order (start-up timing and tests).
    QStringList Steps() const { return m_steps; }
    // Milliseconds from the application object's construction to each step.
    QList<qint64> StepTimes() const { return m_stepTimes; }
    QStringList RecentFiles() const { return m_recentFiles; }

    // The start-up queries of the online service, run on a worker thread
    // with its own connection: the configuration row, then (when found) the
    // day's login count and the update pack's row.
    static StartupAnswers AskService(OnlineServices& online);
    // The service's answers arrived (or there was no service to ask); the
    // update check has run on them.
    [[nodiscard]] bool ServiceAnswered() const { return m_serviceAnswered; }

    // Opens an album through the document (taking the read of it prepared,
    // and the album's lock already taken, when given) and lists it as recent.
    [[nodiscard]] bool OpenDocumentFile(const QString& path, PreparedAlbumRead* prepared = nullptr,
                                        AlbumLock* taken = nullptr);
    // The framework's new, open and save commands (57600, 57601, 57603).
    void OnApplicationCommand(int id);

private:
    // Starts the start-up queries; their answers come by the event loop.
    void askService();
    void onServiceAnswers(const StartupAnswers& answers);
    // Downloads a newer update pack or starts the updater.
    void checkForUpdates(const std::string& updatePackVersion, int pendingResources);
    void loadRecentFiles();
    void addRecentFile(const QString& path);
    void fillRecentMenu();
    void step(const char* name)
    {
        m_steps << QString::fromLatin1(name);
        m_stepTimes << m_clock.elapsed();
    }

    // Qt's own texts (standard buttons, file dialogs) in the program's
    // language; made first so that it outlives every window.
    std::unique_ptr<QTranslator> m_qtTranslator;
    std::unique_ptr<CFolvexDoc> m_document;
    std::unique_ptr<CMainFrame> m_frame;
    std::function<void()> m_firstPaintObserver;
    CFolvexView* m_view = nullptr;
    QElapsedTimer m_clock;
    QStringList m_steps;
    QList<qint64> m_stepTimes;
    QStringList m_recentFiles;
    bool m_cleanClose = false;
    std::unique_ptr<UpdatePackWorker> m_updateWorker;
    std::unique_ptr<ServiceWorker> m_serviceWorker;
    bool m_serviceAnswered = false;
};
