#pragma once

#include "uninstall/Uninstaller.h"

#include <QDialog>
#include <QTimer>

#include <atomic>
#include <thread>

class QLabel;
class QProgressBar;
class QPushButton;

namespace uninstall {

// The uninstaller's window: asks whether to delete everything, runs the
// uninstaller on a worker and shows its progress; closes when it ends.
class CuninstallerDlg : public QDialog {
    Q_OBJECT
public:
    CuninstallerDlg(QString ownFile, UninstallPlaces places, QWidget* parent = nullptr);
    ~CuninstallerDlg() override;

    QPushButton* UninstallButton() const { return m_uninstall; }
    QProgressBar* ProgressBar() const { return m_progress; }
    bool IsRunning() const { return m_worker.joinable(); }

    void OnUninstall();

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void onTimer();

    Uninstaller m_uninstaller;
    QProgressBar* m_progress;
    QPushButton* m_uninstall;
    QLabel* m_status;
    QTimer m_timer;
    std::thread m_worker;
    std::atomic<bool> m_finished{false};
    Uninstaller::Outcome m_outcome = Uninstaller::Outcome::Complete;
};

} // namespace uninstall
