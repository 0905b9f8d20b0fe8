/*
 * Lays out the shared personal fields in a dialog's grid and moves their text between the widgets
 * and a tagUSERINFO record, converting between Unicode and GBK. The text fields are filled by
 * SetFrom, but the three lists get their entries and choices from worker replies, started by
 * LoadLists or by a change of province. m_pending counts the replies still due, which is what Busy
 * reports, and m_cityRequest marks the newest city request. Fill reads the text fields and the
 * lists back together.
 */
#include "app/ui/AccountFields.h"

#include "online/AccountRules.h"
#include "online/ServiceWorker.h"
#include "platform/Gbk.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

using U = tagUSERINFO;
using namespace account_rules;

// Takes six rows of four columns, with captions in columns 0 and 2 and editors in 1 and 3.
// Starting at row 2, the e-mail field lands in row 7, so the dialog's own widgets can go on from
// row 8.
AccountFields::AccountFields(QWidget* dialog, QGridLayout* grid, int row) : QObject(dialog), m_dialog(dialog)
{
    // Both helpers capture row by reference, so each ++row below moves the next fields down.
    const auto field = [&](const char* caption, int limit, int column) {
        auto* edit = new QLineEdit(dialog);
        edit->setMaxLength(limit);
        grid->addWidget(new QLabel(QString::fromUtf8(caption), dialog), row, column);
        grid->addWidget(edit, row, column + 1);
        return edit;
    };
    const auto list = [&](const char* caption, int column) {
        auto* box = new QComboBox(dialog);
        grid->addWidget(new QLabel(QString::fromUtf8(caption), dialog), row, column);
        grid->addWidget(box, row, column + 1);
        return box;
    };
    m_fullName = field("真实姓名：", kFullNameLimit, 0);
    m_profession = list("职业：", 2);
    ++row;
    m_province = list("省份：", 0);
    m_city = list("城市：", 2);
    ++row;
    m_address = new QLineEdit(dialog);
    m_address->setMaxLength(kAddressLimit);
    grid->addWidget(new QLabel(QStringLiteral("通信地址："), dialog), row, 0);
    // Spans the three columns after the caption, as nothing else shares this row.
    grid->addWidget(m_address, row, 1, 1, 3);
    ++row;
    m_postcode = field("邮政编码：", kPostcodeLimit, 0);
    m_mobile = field("手机：", kPhoneLimit, 2);
    ++row;
    m_officePhone = field("办公电话：", kPhoneLimit, 0);
    m_homePhone = field("家庭电话：", kPhoneLimit, 2);
    ++row;
    m_email = field("电子邮箱：", kEmailLimit, 0);
    // Qt sends activated only when the user picks an entry, so choices set from code do not start
    // a city request.
    connect(m_province, &QComboBox::activated, this, &AccountFields::onProvince);
}

void AccountFields::showList(QComboBox* box, const std::vector<std::string>& list, int chosen)
{
    // Keeps the box silent while it is emptied and refilled; the signals come back when the
    // function returns.
    const QSignalBlocker block(box);
    box->clear();
    for (const std::string& entry : list)
        box->addItem(platform::FromGbk(entry));
    // An index of -1 leaves the box with no choice.
    box->setCurrentIndex(chosen);
}

void AccountFields::LoadLists(const tagUSERINFO& wanted, std::function<void(bool)> done)
{
    ++m_pending;
    // The worker runs after this call may have returned, so it gets copies and not the caller's
    // record.
    const std::string profession = wanted[U::Profession], province = wanted[U::Province], city = wanted[U::City];
    ServiceWorker::RunFor<account_service::FormLists>(
        this, [=] { return account_service::LoadFormLists(profession, province, city); },
        [this, done](const account_service::FormLists& lists) {
            // The count drops and the lists are filled before done runs, so the callback sees the
            // finished fields and this request no longer counts as pending.
            --m_pending;
            showList(m_profession, lists.professions, lists.profession);
            showList(m_province, lists.provinces, lists.province);
            showList(m_city, lists.cities, lists.city);
            done(lists.readable);
        });
}

void AccountFields::onProvince(int index)
{
    if (index < 0)
        return;
    ++m_pending;
    // Numbers the request so that a late reply cannot replace a newer one. If two provinces are
    // picked quickly, the requests are 1 and 2; the reply to 1 finds m_cityRequest at 2 and leaves
    // the cities alone, but still lowers m_pending.
    const int request = ++m_cityRequest;
    const std::string province = platform::ToGbk(m_province->itemText(index));
    const std::string city = platform::ToGbk(m_city->currentText());
    ServiceWorker::RunFor<account_service::FormLists>(
        this, [=] { return account_service::LoadCities(province, city); },
        [this, request](const account_service::FormLists& lists) {
            --m_pending;
            if (request == m_cityRequest)
                showList(m_city, lists.cities, lists.city);
        });
}

// Leaves the lists alone; LoadLists chooses their entries from the same kind of record.
void AccountFields::SetFrom(const tagUSERINFO& record)
{
    const std::pair<QLineEdit*, U::Field> fields[] = {{m_fullName, U::FullName},       {m_address, U::Address},
                                                      {m_officePhone, U::OfficePhone}, {m_homePhone, U::HomePhone},
                                                      {m_mobile, U::Mobile},           {m_email, U::Email},
                                                      {m_postcode, U::Zipcode}};
    for (const auto& [edit, field] : fields)
        edit->setText(platform::FromGbk(record[field]));
}

void AccountFields::Fill(tagUSERINFO& record) const
{
    // The pairs must match those in SetFrom, or a value loaded from one field would be stored in
    // another.
    const std::pair<QLineEdit*, U::Field> fields[] = {{m_fullName, U::FullName},       {m_address, U::Address},
                                                      {m_officePhone, U::OfficePhone}, {m_homePhone, U::HomePhone},
                                                      {m_mobile, U::Mobile},           {m_email, U::Email},
                                                      {m_postcode, U::Zipcode}};
    for (const auto& [edit, field] : fields)
        record[field] = platform::ToGbk(edit->text());
    // The lists are stored by their shown text and not by index. A box without a choice gives an
    // empty text, so calling this while Busy can store blanks.
    record[U::Province] = platform::ToGbk(m_province->currentText());
    record[U::City] = platform::ToGbk(m_city->currentText());
    record[U::Profession] = platform::ToGbk(m_profession->currentText());
}
