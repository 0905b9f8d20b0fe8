#pragma once

#include "app/SystemSettings.h"

#include <QDialog>

class CCanvasSetting;
class CCountSetting;
class CSysinfobox;
class CUndoSetting;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTabBar;

// The settings dialog "系统设置": display, edit, account and system
// information pages on a tab bar. The pages start from the settings given
// and hand them back (Settings()) after OK; OK checks the typed account and
// service agent first, on a worker thread: the dialog stays responsive
// (its pages and OK disabled) until the service answered.
class CSystemSet : public QDialog {
    Q_OBJECT
public:
    // dpi: the current album's resolution; registryStyle: the stored
    // INTERFACESTYLE value.
    CSystemSet(const SystemSettings& settings, double dpi, int styleInUse, const QString& registryStyle,
               AccountChecks checks, QWidget* parent = nullptr);

    SystemSettings Settings() const { return m_settings; }
    // The checked account's user type, after OK.
    const std::string& UserType() const { return m_userType; }
    // OK waits for the service's answer.
    [[nodiscard]] bool Checking() const { return m_checking; }
    void OnTabChange(int index);
    void accept() override;
    void reject() override;

    CCanvasSetting* m_canvasPage = nullptr;
    CUndoSetting* m_editPage = nullptr;
    CCountSetting* m_accountPage = nullptr;
    CSysinfobox* m_infoPage = nullptr;
    QTabBar* m_tabs = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;

private:
    void setChecking(bool checking);
    void onAccountAnswers(const AccountAnswers& answers);

    SystemSettings m_settings;
    SystemSettings m_typed; // read from the pages at OK
    AccountChecks m_checks;
    std::string m_userType = "0";
    bool m_checking = false;
    int m_request = 0; // an answer to an earlier OK is dropped
    QStackedWidget* m_pages = nullptr;
};
