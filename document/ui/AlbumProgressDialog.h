#pragma once

#include "document/ProgressWorker.h"
#include "platform/Messages.h"

#include <QDialog>
#include <QString>

#include <memory>
#include <mutex>
#include <vector>

class QProgressBar;
class QPushButton;
class QTimer;

// The modal progress dialog of the album reader and writer (dialog 237): a
// progress bar over the shared position (0..200) and Cancel. It starts its
// job when shown and ends with the job's command (Accepted for OK); Cancel
// and closing wait for the job to wind down first.
class AlbumProgressDialog : public QDialog {
    Q_OBJECT

public:
    static constexpr int kDialogId = 237;
    static constexpr int kProgressBarId = 1091;

    // The job runs on the worker thread; it must hold only what outlives the
    // dialog or copies of it. With no state given, the job's progress is the
    // dialog's own.
    AlbumProgressDialog(platform::ProgressState* state, QString albumPath, ProgressWorker::Job job,
                        QWidget* parent = nullptr);
    AlbumProgressDialog(platform::ProgressState& state, QString albumPath, ProgressWorker::Job job,
                        QWidget* parent = nullptr);
    ~AlbumProgressDialog() override;

    QString AlbumPath() const { return m_albumPath; }
    ProgressWorker& Worker() { return m_worker; }
    QProgressBar* ProgressBar() const { return m_progressBar; }
    QPushButton* CancelButton() const { return m_cancelButton; }

    // Starts the job and runs the modal loop; IDOK or IDCANCEL. The job's
    // reports that ask nothing show after the dialog has closed.
    int DoModal();

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnInitDialog();
    void OnTimer();
    void finish(int command);

    // What the job reported without asking, shown once the dialog closed.
    struct Deferred {
        std::mutex mutex;
        std::vector<platform::ScopedMessageDeferral::Message> messages;
    };

    ProgressWorker::Job m_job;
    std::shared_ptr<Deferred> m_deferred = std::make_shared<Deferred>();
    // Declared before the worker, which holds it until the job has ended.
    std::unique_ptr<platform::ProgressState> m_ownProgress;
    ProgressWorker m_worker;
    QString m_albumPath;
    QProgressBar* m_progressBar = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QTimer* m_timer = nullptr;
    bool m_started = false;
    bool m_ended = false; // the job's command has ended the dialog
};
