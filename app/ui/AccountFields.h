#pragma once

#include "online/AccountService.h"
#include "online/tagUSERINFO.h"

#include <QObject>

#include <functional>

class QComboBox;
class QGridLayout;
class QLineEdit;
class QWidget;

// The personal fields that the registration and modification dialogs share:
// name, address, phones, e-mail, postcode and the province, city and
// profession lists, which come from the service on a worker (a province
// change reloads its cities, keeping the city chosen when it is there).
class AccountFields : public QObject {
    Q_OBJECT
public:
    // Adds the fields to grid from row on.
    AccountFields(QWidget* dialog, QGridLayout* grid, int row);

    // Loads the lists choosing the record's entries; done(false) when a list
    // could not be read.
    void LoadLists(const tagUSERINFO& wanted, std::function<void(bool readable)> done);
    // Waiting for a list.
    [[nodiscard]] bool Busy() const { return m_pending > 0; }
    void SetFrom(const tagUSERINFO& record);
    // The fields into the record (other fields untouched).
    void Fill(tagUSERINFO& record) const;

    QLineEdit* m_fullName = nullptr;    // 1064
    QLineEdit* m_address = nullptr;     // 1003
    QLineEdit* m_officePhone = nullptr; // 1066
    QLineEdit* m_homePhone = nullptr;   // 1065
    QLineEdit* m_mobile = nullptr;      // 1083
    QLineEdit* m_email = nullptr;       // 1112
    QLineEdit* m_postcode = nullptr;    // 1104
    QComboBox* m_province = nullptr;    // 1063
    QComboBox* m_city = nullptr;        // 1099
    QComboBox* m_profession = nullptr;  // 1102

private:
    void onProvince(int index);
    void showList(QComboBox* box, const std::vector<std::string>& list, int chosen);

    QWidget* m_dialog;
    int m_pending = 0;
    int m_cityRequest = 0;
};
