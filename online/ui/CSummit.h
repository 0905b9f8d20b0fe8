#pragma once

#include "online/OrderUpload.h"
#include "online/SubmitWizard.h"
#include "platform/ProgressState.h"
#include "platform/ui/CButtonST.h"

#include <QColor>
#include <QDialog>
#include <QImage>

#include <array>
#include <functional>
#include <memory>
#include <utility>

class CAlbumData;
class CButtonST;
class CTStatic;
class ProgressWorker;
class QAbstractButton;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTimer;

// The order wizard "提交画册对话框" (234): five pages over SummitSteps. Enter
// is the current step's "下一步", with its checks.
class CSummit : public QDialog {
    Q_OBJECT
public:
    CSummit(SummitSteps& steps, const CAlbumData* album, QWidget* parent = nullptr);

    void ShowStep(int step);
    void OnNext();
    void OnBack();
    // A question to the service is on its way: Next and Back wait for it.
    [[nodiscard]] bool Asking() const { return m_asking > 0; }

    SummitSteps& m_steps;
    std::array<CTStatic*, 6> m_stepLabels{};
    CTStatic* m_prompt = nullptr;
    QStackedWidget* m_pages = nullptr;
    QAbstractButton* m_back = nullptr;
    QAbstractButton* m_next = nullptr;
    QAbstractButton* m_cancel = nullptr;
    // account page
    QLineEdit* m_account = nullptr;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_agent = nullptr;
    QLineEdit* m_agentCode = nullptr;
    CTStatic* m_agentName = nullptr;
    QPushButton* m_register = nullptr; // "注册帐号"
    CButtonST* m_autoUse = nullptr;    // "下次提交时自动使用该帐号"
    // Registers a new account (the account dialogs' registration): true with
    // its account and password (GBK). The button is disabled without it.
    void SetRegistration(std::function<bool(std::string& account, std::string& password)> registration);
    // order page
    QSpinBox* m_quantity = nullptr;
    CTStatic* m_typeName = nullptr;
    CTStatic* m_pageText = nullptr;
    CTStatic* m_unitPrice = nullptr;
    CTStatic* m_totalPrice = nullptr;
    CTStatic* m_rate = nullptr;
    // recipient page
    QLineEdit* m_fullName = nullptr;
    QLineEdit* m_address = nullptr;
    QLineEdit* m_officePhone = nullptr;
    QLineEdit* m_homePhone = nullptr;
    QLineEdit* m_mobile = nullptr;
    QLineEdit* m_zipcode = nullptr;
    // payment page: the pay modes behave as a radio pair
    CButtonST* m_bank = nullptr;
    CButtonST* m_alipay = nullptr;
    CButtonST* m_receipt = nullptr;
    // The shell's picture of a resource id, with its transparent colour.
    using PictureSource = ButtonPictures;
    // Gives the pay-mode buttons and the two check boxes their pictures.
    void SetPictures(const PictureSource& picture);
    // preview page
    QListWidget* m_preview = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void readPages();
    void fillPages();
    void showPrices();
    void updateButtons();
    // Runs the service's question on a worker; answer comes back here while
    // the wizard is open.
    template <class Result> void ask(std::function<Result()> question, std::function<void(const Result&)> answer);
    void askAgentName();
    void askDiscount(int quantity);

    std::function<bool(std::string&, std::string&)> m_registration;
    int m_asking = 0;
    bool m_checkingAccount = false;
    int m_quantityAsked = 0; // the quantity whose rate was asked last
};

// Preview captions: one item per page slot.
QStringList PreviewCaptions(int slotCount, bool singlePage);

// The progress dialog (235) of an order upload or a local production: the
// worker runs OrderUpload; elapsed and remaining time, speed, Cancel.
class CSummitData : public QDialog {
    Q_OBJECT
public:
    CSummitData(OrderUpload::Request request, QWidget* parent = nullptr);
    ~CSummitData() override;

    // Starts the worker and runs the dialog; the result once it ended.
    const OrderUpload::Result& Run();
    void OnTimer();

    QProgressBar* m_progress = nullptr; // 1091
    CTStatic* m_elapsed = nullptr;      // 1138
    CTStatic* m_remaining = nullptr;    // 1140
    CTStatic* m_speed = nullptr;        // 1142
    QPushButton* m_cancel = nullptr;
    OrderUpload m_job;

public slots:
    void reject() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    OrderUpload::Request m_request;
    OrderUpload::Result m_result;
    // The upload's own progress: no other job's dialog shares it.
    platform::ProgressState m_state;
    std::unique_ptr<ProgressWorker> m_worker;
    QTimer* m_timer = nullptr;
    SummitClock m_clock;
};
