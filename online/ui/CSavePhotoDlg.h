#pragma once

#include "document/ProgressWorker.h"
#include "online/ElementSave.h"

#include <QDialog>

#include <functional>

// "提示" (dialog 386): "正在保存图片文件......" while its worker saves the
// selected element; no buttons, it closes when the worker is done.
class CSavePhotoDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 386;

    // The job runs on the worker and must hold only copies.
    CSavePhotoDlg(std::function<ElementSave::Result()> job, QWidget* parent = nullptr);
    ~CSavePhotoDlg() override;

    // Runs the job modally; its result.
    ElementSave::Result Run();

public slots:
    void reject() override {}

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::function<ElementSave::Result()> m_job;
    platform::ProgressState m_state;
    ProgressWorker m_worker{m_state};
    ElementSave::Result m_result = ElementSave::Result::Nothing;
    bool m_started = false;
};
