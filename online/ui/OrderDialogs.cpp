/*
 * Builds the dialogs around ordering an album: price display, message after an upload, overwrite
 * question, choice between online order and local output, and list of stored orders. The
 * constructors create the widgets, fill them and connect the buttons; the result is then read from
 * public members or getters. Order records and service details hold GBK text, which is converted
 * to QString for display. The order list has the longest flow: selecting a row reads that order's
 * record into the labels, and a status query runs on a worker whose answer updates the record and
 * the status label.
 */
#include "online/ui/OrderDialogs.h"

#include "online/OrderInfoFile.h"
#include "online/OrderQueries.h"
#include "online/ServiceDetails.h"
#include "online/ServiceWorker.h"
#include "online/UploadFile.h"
#include "platform/Gbk.h"
#include "platform/ui/CDlgButton.h"
#include "platform/ui/CTStatic.h"
#include "platform/ui/LightPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QLabel* label(QWidget* parent, const QString& text = {})
{
    auto* l = new QLabel(text, parent);
    // Selectable text lets the user copy a value, such as an order number, out of the dialog.
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

// The order message's labels: the dialogs' own, on white; a font of its own
// for the headline and the promise.
CTStatic* messageLabel(QWidget* parent, const QString& text, int pixelSize = 0, QColor ink = Qt::black)
{
    CTStatic* l = MakeDialogLabel(parent, QString(), Qt::white);
    // A pixelSize of 0 keeps the font that MakeDialogLabel() gave the label.
    if (pixelSize > 0) {
        l->m_font = QFont(QStringLiteral("楷体_GB2312"));
        l->m_font.setPixelSize(pixelSize);
        l->m_font.setWeight(QFont::DemiBold);
        l->setFont(l->m_font);
    }
    l->m_textColor = ink;
    // The label is created empty and gets its text last, once font and colour are in place. Its
    // own format is passed back so that only the text changes.
    l->SetText(text, l->m_format);
    return l;
}

} // namespace

// The three texts are shown exactly as passed, so units and number formatting are up to the
// caller.
CAlbumPrice::CAlbumPrice(const QString& typeTitle, const QString& pageText, const QString& priceText, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("画册单价查询"));
    auto* grid = new QGridLayout(this);
    m_typeTitle = label(this, typeTitle);
    m_pageText = label(this, pageText);
    m_priceText = label(this, priceText);
    grid->addWidget(new QLabel(QStringLiteral("画册类型："), this), 0, 0);
    grid->addWidget(m_typeTitle, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("画册页数："), this), 1, 0);
    grid->addWidget(m_pageText, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("画册单价："), this), 2, 0);
    grid->addWidget(m_priceText, 2, 1);
    m_ok = new CDlgButton(QStringLiteral("确定"), this);
    m_ok->setDefault(true);
    grid->addWidget(m_ok, 3, 1, Qt::AlignRight);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
}

COrderMessage::COrderMessage(const QString& orderNumber, const QString& mailResult, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("定单信息"));
    // The labels below are made with a white background, so the dialog itself has to be white for
    // them to blend in.
    setStyleSheet(QStringLiteral("QDialog { background: white; }"));
    auto* box = new QVBoxLayout(this);
    box->addWidget(messageLabel(this, QStringLiteral("您已成功地上传了画册数据!"), 16));
    auto* numberRow = new QHBoxLayout;
    numberRow->addWidget(messageLabel(this, QStringLiteral("您的定单号为：")));
    m_orderNumber = messageLabel(this, orderNumber);
    numberRow->addWidget(m_orderNumber, 1);
    box->addLayout(numberRow);
    m_mailResult = messageLabel(this, mailResult);
    box->addWidget(m_mailResult);
    box->addWidget(
        messageLabel(this, QStringLiteral("请您尽快电话或E-MAIL联系我公司以确认定单，以便公司及时为您提供服务!")));
    box->addWidget(messageLabel(this, QStringLiteral("本公司将在一星期内把画册送达您的手上!"), 13, Qt::red));
    const ServiceDetails details = ServiceDetails::Load();
    box->addWidget(messageLabel(this, QStringLiteral("联系电话：%1").arg(platform::FromGbk(details.contactPhone))));
    box->addWidget(messageLabel(this, QStringLiteral("联系人：%1").arg(platform::FromGbk(details.contactPerson))));
    box->addWidget(messageLabel(this, QStringLiteral("联系地址：%1").arg(platform::FromGbk(details.contactAddress))));
    m_ok = new CDlgButton(QStringLiteral("确定"), this);
    m_ok->setDefault(true);
    box->addWidget(m_ok, 0, Qt::AlignRight);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
}

COverwriteComfirm::COverwriteComfirm(const QString& question, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("文件覆盖确认"));
    auto* box = new QVBoxLayout(this);
    CTStatic* questionLabel = MakeDialogLabel(this, QString());
    // A long path wraps; the label asks for the height its lines need.
    questionLabel->setWordWrap(true);
    questionLabel->SetText(question, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap);
    // The local variable is needed because SetText() belongs to CTStatic and cannot be reached
    // through m_question, a plain QLabel pointer.
    m_question = questionLabel;
    box->addWidget(m_question);
    auto* row = new QHBoxLayout;
    m_overwrite = new CDlgButton(QStringLiteral("覆盖文件"), this);
    m_overwriteAll = new CDlgButton(QStringLiteral("全部覆盖"), this);
    m_keep = new CDlgButton(QStringLiteral("不覆盖"), this);
    m_keepAll = new CDlgButton(QStringLiteral("全不覆盖"), this);
    for (QPushButton* b : {m_overwrite, m_overwriteAll, m_keep, m_keepAll})
        row->addWidget(b);
    box->addLayout(row);
    m_overwrite->setDefault(true);
    // Stores the button's number and closes through done() directly: going through the reject()
    // override would replace the number with 2. Only answer 1 returns Accepted, while 2, 3 and 4
    // all return Rejected, so the caller has to read m_answer to tell them apart. For example, 不覆盖
    // leaves m_answer at 3 and exec() returns Rejected.
    auto answer = [this](int a) {
        m_answer = a;
        done(a == 1 ? Accepted : Rejected);
    };
    connect(m_overwrite, &QPushButton::clicked, this, [answer] { answer(1); });
    connect(m_overwriteAll, &QPushButton::clicked, this, [answer] { answer(2); });
    connect(m_keep, &QPushButton::clicked, this, [answer] { answer(3); });
    connect(m_keepAll, &QPushButton::clicked, this, [answer] { answer(4); });
}

void COverwriteComfirm::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    PaintLightPanel(p, rect());
}

void COverwriteComfirm::reject()
{
    m_answer = 2;
    QDialog::reject();
}

CWorkoutAlbum::CWorkoutAlbum(bool uploadFileOnly, bool online, const QString& defaultFolder, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("画册制作"));
    auto* grid = new QGridLayout(this);
    m_online = new QCheckBox(QStringLiteral("订购画册（注：委托公司制作）"), this);
    grid->addWidget(m_online, 0, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("保存目录："), this), 1, 0);
    m_folder = new QLineEdit(defaultFolder, this);
    grid->addWidget(m_folder, 1, 1);
    m_browse = new CDlgButton(QStringLiteral("浏览"), this);
    grid->addWidget(m_browse, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("输出格式："), this), 2, 0);
    m_format = new QComboBox(this);
    // The position in this list is the format number: CanWrite() is asked with it, Format()
    // returns it, and the code below compares it with 4. Inserting or reordering names would shift
    // those numbers; a new one belongs at the end, with the loop bound raised.
    const char* const names[] = {"JPEG格式", "PNG格式", "BMP格式", "GIF格式", "QX复合文件"};
    for (int i = 0; i < 5; ++i) {
        m_format->addItem(QString::fromUtf8(names[i]), i);
        // A format this build cannot write is not offered.
        if (!production_output::CanWrite(i))
            qobject_cast<QStandardItemModel*>(m_format->model())->item(i)->setEnabled(false);
    }
    grid->addWidget(m_format, 2, 1, 1, 2);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    m_ok = new CDlgButton(QStringLiteral("确定"), this);
    m_cancel = new CDlgButton(QStringLiteral("取消"), this);
    m_ok->setDefault(true);
    row->addWidget(m_ok);
    row->addWidget(m_cancel);
    grid->addLayout(row, 3, 0, 1, 3);
    m_chooseFolder = [](QWidget* owner) {
        return QFileDialog::getExistingDirectory(owner, QStringLiteral("请选择画册图片文件保存目录"));
    };
    // uploadFileOnly wins over online: the order box is cleared, the format is fixed at 4 and both
    // are locked. Otherwise the box is ticked and usable only if online is true, and the format
    // starts at 0.
    if (uploadFileOnly) {
        m_online->setChecked(false);
        m_format->setCurrentIndex(4);
        m_online->setEnabled(false);
        m_format->setEnabled(false);
    } else {
        m_online->setChecked(online);
        m_online->setEnabled(online);
        m_format->setCurrentIndex(0);
    }
    connect(m_online, &QCheckBox::toggled, this, &CWorkoutAlbum::updateEnabled);
    connect(m_format, &QComboBox::currentIndexChanged, this, &CWorkoutAlbum::updateEnabled);
    // m_chooseFolder is looked up at the click, so a replacement set after construction takes
    // effect. An empty answer, which QFileDialog gives on Cancel, leaves the folder as it was.
    connect(m_browse, &QPushButton::clicked, this, [this] {
        const QString folder = m_chooseFolder(this);
        if (!folder.isEmpty())
            m_folder->setText(folder);
    });
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The starting values were set before the signals were connected, so the dependent fields are
    // brought into line once here.
    updateEnabled();
}

void CWorkoutAlbum::updateEnabled()
{
    // Ticking the order box makes local false and disables folder, browse and format. Unticking it
    // with format 0 enables all three; with format 4 only the format comes back.
    const bool local = !m_online->isChecked();
    // The upload file goes where the save dialog puts it.
    const bool folder = local && Format() != 4;
    m_folder->setEnabled(folder);
    m_browse->setEnabled(folder);
    // Both being disabled marks the uploadFileOnly case, where the format must stay locked at 4;
    // local is true there, so without this test the format would be unlocked. In the other cases
    // one of the two is enabled: the format if online was false, the order box if it was true.
    if (m_online->isEnabled() || m_format->isEnabled())
        m_format->setEnabled(local);
}

bool CWorkoutAlbum::OnlineOrder() const
{
    return m_online->isChecked();
}

QString CWorkoutAlbum::Folder() const
{
    return m_folder->text();
}

int CWorkoutAlbum::Format() const
{
    return m_format->currentIndex();
}

COrderListDlg::COrderListDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("定单清单"));
    auto* grid = new QGridLayout(this);
    m_list = new QTableWidget(0, 3, this);
    m_list->setHorizontalHeaderLabels(
        {QStringLiteral("定单序号"), QStringLiteral("画册类型"), QStringLiteral("定单日期")});
    for (int c = 0; c < 3; ++c)
        m_list->setColumnWidth(c, 120);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->verticalHeader()->hide();
    grid->addWidget(m_list, 0, 0, 1, 4);
    // Pairs each caption with the address of the member that will point to its value label. The
    // loop below creates those labels, so it must run before the first SelectOrder(), which writes
    // through the members. The ten entries take grid rows 1 to 10 under the list and leave row at
    // 11 for the buttons, which move down by themselves if an entry is added.
    const struct {
        const char* caption;
        QLabel** target;
    } details[] = {
        {"定单号：", &m_number},      {"收件人：", &m_recipient}, {"定单时间：", &m_date}, {"地址：", &m_address},
        {"画册类型：", &m_albumType}, {"页数：", &m_pages},       {"数量：", &m_copies},   {"E-MAIL：", &m_email},
        {"付款方式：", &m_payMode},   {"定单状态：", &m_status},
    };
    int row = 1;
    for (const auto& d : details) {
        *d.target = label(this);
        grid->addWidget(new QLabel(QString::fromUtf8(d.caption), this), row, 0);
        grid->addWidget(*d.target, row, 1, 1, 3);
        ++row;
    }
    m_query = new CDlgButton(QStringLiteral("查询定单"), this);
    m_back = new CDlgButton(QStringLiteral("返回"), this);
    grid->addWidget(m_query, row, 2);
    grid->addWidget(m_back, row, 3);
    connect(m_back, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_query, &QPushButton::clicked, this, &COrderListDlg::QueryStatus);
    connect(m_list, &QTableWidget::cellClicked, this, [this](int r, int) { SelectOrder(r); });

    std::vector<std::string> numbers, dates, types;
    // The vectors run in parallel: index i is the same order in all three, and the loop bound
    // comes from numbers alone. They are filled as number, date, type, while the columns are
    // number, type, date, hence the changed order in cells.
    ListOrderRecords(numbers, dates, types);
    // The rows must exist before setItem() can place anything in them. The table then owns the
    // items.
    m_list->setRowCount(static_cast<int>(numbers.size()));
    for (int i = 0; i < static_cast<int>(numbers.size()); ++i) {
        const QString cells[] = {platform::FromGbk(numbers[std::size_t(i)]), platform::FromGbk(types[std::size_t(i)]),
                                 platform::FromGbk(dates[std::size_t(i)])};
        for (int c = 0; c < 3; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            item->setTextAlignment(Qt::AlignCenter);
            m_list->setItem(i, c, item);
        }
    }
    // Without orders m_selected stays empty and there is nothing to ask about, so the button stays
    // off.
    m_query->setEnabled(!numbers.empty());
    if (!numbers.empty())
        SelectOrder(0);
    resize(420, 520);
}

void COrderListDlg::SelectOrder(int row)
{
    if (row < 0 || row >= m_list->rowCount())
        return;
    // selectRow() does not emit cellClicked, so the handler that calls this method is not entered
    // again.
    m_list->selectRow(row);
    // Column 0 holds the order number. It goes back to GBK because it serves as the key for the
    // stored record and for the status query.
    m_selected = platform::ToGbk(m_list->item(row, 0)->text());
    showDetails();
}

void COrderListDlg::showDetails()
{
    // The record is looked up by number at each selection, since the list keeps only three of its
    // fields. If it is not found, the labels are left untouched.
    const tagUSERINFO order = ReadOrderRecord(m_selected);
    if (!order.found)
        return;
    using U = tagUSERINFO;
    m_number->setText(platform::FromGbk(m_selected));
    m_recipient->setText(platform::FromGbk(order[U::FullName]));
    m_date->setText(platform::FromGbk(order[U::SubmitDate]));
    m_address->setText(platform::FromGbk(order[U::Address]));
    m_albumType->setText(platform::FromGbk(order[U::AlbumType]));
    m_pages->setText(QString::number(order.pageCount));
    m_copies->setText(QString::number(order.quantity));
    m_email->setText(platform::FromGbk(order[U::AccountId]));
    m_payMode->setText(platform::FromGbk(order[U::PayMode]));
    m_status->setText(platform::FromGbk(order[U::OrderStatus]));
}

void COrderListDlg::QueryStatus()
{
    // One query runs at a time. The flag is needed besides the disabled button because this method
    // is public and can be called without a click.
    if (m_selected.empty() || m_busy)
        return;
    m_busy = true;
    m_query->setEnabled(false);
    // The number is copied because another row can be selected while the worker runs. The answer
    // is then still stored under the order that was asked about, and the worker does not read
    // m_selected.
    const std::string number = m_selected;
    // The service is asked on a worker: the list stays responsive.
    ServiceWorker::RunFor<std::string>(
        this, [number] { return GetOrderStatus(number); },
        [this, number](const std::string& status) {
            // Flag and button are released before the status is examined, so an empty answer also
            // permits another query; it changes neither the record nor the label.
            m_busy = false;
            m_query->setEnabled(true);
            if (status.empty())
                return;
            SetOrderRecordField(number, "    ORDERSTATUS", status, OrderInfoPath());
            // The text names the order because the selected row may be a different one by now.
            m_status->setText(QStringLiteral("定单：%1 目前的状态为：%2。")
                                  .arg(platform::FromGbk(number), platform::FromGbk(status)));
        });
}
