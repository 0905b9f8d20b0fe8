#pragma once

#include "app/ui/SettingsPage.h"

class CTStatic;

// The system information page: product name and program version.
class CSysinfobox : public SettingsPage {
    Q_OBJECT
public:
    explicit CSysinfobox(QWidget* parent = nullptr);
    CTStatic* m_product = nullptr;
};
