#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// "画册单价查询" (221): type title, page text and price text, OK.
class CAlbumPrice : public QDialog {
    Q_OBJECT
public:
    CAlbumPrice(const QString& typeTitle, const QString& pageText, const QString& priceText, QWidget* parent = nullptr);
    QLabel* m_typeTitle = nullptr; // 1069
    QLabel* m_pageText = nullptr;  // 1070
    QLabel* m_priceText = nullptr; // 1071
    QPushButton* m_ok = nullptr;
};

// "定单信息" (275): after an uploaded order, its number and the mail result.
class COrderMessage : public QDialog {
    Q_OBJECT
public:
    COrderMessage(const QString& orderNumber, const QString& mailResult, QWidget* parent = nullptr);
    QLabel* m_orderNumber = nullptr; // 1147
    QLabel* m_mailResult = nullptr;  // 1148
    QPushButton* m_ok = nullptr;
};

// "文件覆盖确认" (379): the answer 1 覆盖文件, 2 全部覆盖 (also Esc and the
// close box), 3 不覆盖, 4 全不覆盖.
class COverwriteComfirm : public QDialog {
    Q_OBJECT
public:
    explicit COverwriteComfirm(const QString& question, QWidget* parent = nullptr);
    int m_answer = 1;
    QLabel* m_question = nullptr; // 1137
    QPushButton* m_overwrite = nullptr;
    QPushButton* m_overwriteAll = nullptr;
    QPushButton* m_keep = nullptr;
    QPushButton* m_keepAll = nullptr;
    void reject() override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// "画册制作" (378): online order or local output (folder, format).
class CWorkoutAlbum : public QDialog {
    Q_OBJECT
public:
    // uploadFileOnly: the setting "使用邮件发送订单"; online: whether the
    // service answered (an online order is then the default).
    CWorkoutAlbum(bool uploadFileOnly, bool online, const QString& defaultFolder, QWidget* parent = nullptr);

    [[nodiscard]] bool OnlineOrder() const;
    QString Folder() const;
    int Format() const;

    QLineEdit* m_folder = nullptr;   // 990
    QPushButton* m_browse = nullptr; // 1020
    QCheckBox* m_online = nullptr;   // 1060
    QComboBox* m_format = nullptr;   // 1063
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    // The folder browser (tests answer it).
    std::function<QString(QWidget*)> m_chooseFolder;

private:
    void updateEnabled();
};

// "定单清单" (243): the orders of "orderinfo.txt" and their details; "查询定单"
// asks the service for the selected order's status.
class COrderListDlg : public QDialog {
    Q_OBJECT
public:
    explicit COrderListDlg(QWidget* parent = nullptr);

    void SelectOrder(int row);
    void QueryStatus();

    QTableWidget* m_list = nullptr; // 1096
    QLabel* m_number = nullptr;     // 1105
    QLabel* m_recipient = nullptr;  // 1106
    QLabel* m_date = nullptr;       // 1107
    QLabel* m_address = nullptr;    // 1003
    QLabel* m_albumType = nullptr;  // 1092
    QLabel* m_pages = nullptr;      // 129
    QLabel* m_copies = nullptr;     // 1108
    QLabel* m_email = nullptr;      // 1086
    QLabel* m_payMode = nullptr;    // 1109
    QLabel* m_status = nullptr;     // 1111
    QPushButton* m_query = nullptr; // 1020
    QPushButton* m_back = nullptr;
    std::string m_selected; // order number
    [[nodiscard]] bool Busy() const { return m_busy; }

private:
    void showDetails();
    bool m_busy = false;
};
