#pragma once

#include "shell/SystemSettings.h"

#include <QDialog>

class CCanvasSetting;
class CCountSetting;
class CSysinfobox;
class CUndoSetting;
class QPushButton;
class QStackedWidget;
class QTabBar;

// The settings dialog "系统设置": display, edit, account and system
// information pages on a tab bar. The pages start from the settings given
// and hand them back (Settings()) after OK; OK checks the typed account and
// service agent first.
class CSystemSet : public QDialog {
    Q_OBJECT
public:
    // dpi: the current album's resolution; registryStyle: the stored
    // INTERFACESTYLE value.
    CSystemSet(const SystemSettings& settings, double dpi, int styleInUse, const QString& registryStyle,
               AccountChecks checks, QWidget* parent = nullptr);

    SystemSettings Settings() const { return m_settings; }
    void OnTabChange(int index);
    void accept() override;

    CCanvasSetting* m_canvasPage = nullptr;
    CUndoSetting* m_editPage = nullptr;
    CCountSetting* m_accountPage = nullptr;
    CSysinfobox* m_infoPage = nullptr;
    QTabBar* m_tabs = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;

private:
    SystemSettings m_settings;
    AccountChecks m_checks;
    QStackedWidget* m_pages = nullptr;
};
