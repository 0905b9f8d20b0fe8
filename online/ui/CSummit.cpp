/*
 * Holds the order wizard and the progress dialog of the order's upload. In CSummit the values live
 * in the SummitSteps fields: fillPages writes them to the widgets, readPages takes them back, and
 * SummitSteps decides which step follows. Questions to the service go through ask, which locks the
 * step buttons until the answers are in. CSummitData runs the upload job on a worker, while a
 * timer on the GUI thread reads the shared progress state and refreshes the labels.
 */
#include "online/ui/CSummit.h"

#include "document/CAlbumData.h"
#include "document/CCanvasUndo.h"
#include "document/CEnvParam.h"
#include "document/PageRenderer.h"
#include "document/ProgressWorker.h"
#include "online/AgentQueries.h"
#include "online/PriceQueries.h"
#include "online/ServiceDetails.h"
#include "online/ServiceWorker.h"
#include "platform/Gbk.h"
#include "platform/Messages.h"
#include "platform/ui/CButtonST.h"
#include "platform/ui/CDlgButton.h"
#include "platform/ui/LightPanel.h"
#include "platform/ui/CTStatic.h"
#include "platform/ui/CXPButton.h"

#include <QFontMetrics>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

using platform::FromGbk;
using platform::ToGbk;

namespace {

// The wizard's client size, its page area's corner and its face colour.
constexpr int kWidth = 760, kHeight = 520, kPageLeft = 200, kPageTop = 70;
const QColor kFace(0xFA, 0xFA, 0xFA);

// Hands the label's own format back to SetText, so that only the text changes.
void showText(CTStatic* label, const QString& text)
{
    label->SetText(text, label->m_format);
}

// A label of a page or a panel, on the wizard's face.
CTStatic* label(QWidget* parent, const QString& text, QColor ink = QColor(0, 0, 0))
{
    CTStatic* l = MakeDialogLabel(parent, text, kFace);
    l->m_textColor = ink;
    return l;
}

// A picture button of the wizard's pages: a check box in look and behaviour.
CButtonST* checkButton(QWidget* parent, const QString& caption)
{
    auto* b = new CButtonST(parent);
    b->setText(caption);
    b->SetCheckBox(true);
    b->m_drawBorder = 0;
    b->m_bgIn = b->m_bgOut = b->m_bgFocus = kFace;
    const QFontMetrics metrics(b->m_font);
    // The caption's width is added to the size hint to leave room for a picture beside the text.
    b->setMinimumSize(b->sizeHint().width() + metrics.horizontalAdvance(caption) + 8,
                      std::max(b->sizeHint().height(), metrics.height() + 6));
    return b;
}

// maxLength counts characters, not GBK bytes: 20 Chinese characters pass a limit of 20 and become
// 40 bytes in the fields. With digitsOnly the field may still be empty, because the pattern
// accepts no digits at all.
QLineEdit* edit(QWidget* parent, int maxLength, bool digitsOnly = false)
{
    auto* e = new QLineEdit(parent);
    e->setMaxLength(maxLength);
    if (digitsOnly)
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
    return e;
}

// The slot's spread fitted into 400 x 300 on white: its last rendered
// picture, or the page drawn now when it has none yet.
QImage previewPicture(const CAlbumData& album, int slot)
{
    // The page cache may be shorter than the slot count; a slot beyond its end counts as not
    // rendered.
    const QImage thumbnail =
        slot < static_cast<int>(album.m_pageCache.size()) ? album.m_pageCache[std::size_t(slot)] : QImage();
    QImage out(400, 300, QImage::Format_RGB888);
    out.fill(Qt::white);
    if (thumbnail.isNull()) {
        // A slot without a page leaves the picture white.
        if (const CCanvasUndo* page = album.GetCurrentPage(slot)) {
            QPainter p(&out);
            PageRenderer::DrawFitted(*page, p, QRectF(0, 0, 400, 300), &album, Env().m_allowFlyPageEdit != 0);
        }
    } else {
        QPainter p(&out);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // The picture keeps its proportions and is centred: 800 x 400 becomes 400 x 200 and starts
        // 50 pixels from the top.
        const QSize fitted = thumbnail.size().scaled(400, 300, Qt::KeepAspectRatio);
        p.drawImage(QRect((400 - fitted.width()) / 2, (300 - fitted.height()) / 2, fitted.width(), fitted.height()),
                    thumbnail);
    }
    return out;
}

} // namespace

// One caption for each slot, in slot order. Five slots of a spread album give the cover, pages 0 ~
// 1, 2 ~ 3 and 4 ~ 5, and the back cover; a single slot is the cover, and no slots give an empty
// list. In a single-page album the slots simply count from 1.
QStringList PreviewCaptions(int slotCount, bool singlePage)
{
    QStringList captions;
    for (int i = 0; i < slotCount; ++i) {
        if (singlePage)
            captions << QStringLiteral("第 %1 页").arg(i + 1);
        else if (i == 0)
            captions << QStringLiteral("封面");
        else if (i == slotCount - 1)
            captions << QStringLiteral("底页");
        else
            captions << QStringLiteral("第 %1 ~ %2 页").arg(2 * i - 2).arg(2 * i - 1);
    }
    return captions;
}

// The wizard keeps a reference to steps, so the caller's object must outlive it. The album is only
// read during construction and may be null. The pages must be added in the order of the
// SummitSteps constants, because the step number is used as the index in the stack.
CSummit::CSummit(SummitSteps& steps, const CAlbumData* album, QWidget* parent) : QDialog(parent), m_steps(steps)
{
    setWindowTitle(QStringLiteral("提交画册对话框"));
    setFixedSize(kWidth, kHeight);
    for (int i = 0; i < 6; ++i) {
        auto* label = new CTStatic(this);
        label->setText(SummitSteps::StepLabel(i));
        label->m_font = QFont(QStringLiteral("楷体_GB2312"));
        label->m_font.setPixelSize(16);
        label->m_font.setWeight(QFont::DemiBold);
        label->setGeometry(35, 45 + 40 * i, 135, 28);
        m_stepLabels[std::size_t(i)] = label;
    }
    m_prompt = new CTStatic(this);
    m_prompt->m_font = QFont(QStringLiteral("宋体"));
    m_prompt->m_font.setPixelSize(20);
    m_prompt->m_font.setWeight(QFont::DemiBold);
    m_prompt->m_textColor = QColor(0x00, 0x96, 0xFF);
    m_prompt->m_faceColor = kFace;
    m_prompt->setGeometry(kPageLeft, 24, kWidth - kPageLeft - 30, 28);
    m_pages = new QStackedWidget(this);
    m_pages->setGeometry(kPageLeft, kPageTop, kWidth - 230, kHeight - 160);

    auto* account = new QWidget(m_pages);
    auto* af = new QFormLayout(account);
    m_account = edit(account, 20);
    m_password = edit(account, 20);
    m_password->setEchoMode(QLineEdit::Password);
    m_agent = edit(account, 20);
    m_agentCode = edit(account, 20);
    m_agentName = label(account, QStringLiteral("   "), Qt::red);
    af->addRow(label(account, QStringLiteral("帐号：")), m_account);
    af->addRow(label(account, QStringLiteral("密码：")), m_password);
    af->addRow(label(account, QStringLiteral("服务代理：")), m_agent);
    af->addRow(label(account, QStringLiteral("验证码：")), m_agentCode);
    af->addRow(QString(), m_agentName);
    m_autoUse = checkButton(account, QStringLiteral("下次提交时自动使用该帐号"));
    m_autoUse->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    af->addRow(QString(), m_autoUse);
    m_register = new CDlgButton(QStringLiteral("注册帐号"), account);
    m_register->setAutoDefault(false);
    m_register->setEnabled(false);
    m_register->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    af->addRow(QString(), m_register);
    connect(m_register, &QPushButton::clicked, this, [this] {
        std::string newAccount, newPassword;
        // A registration that was given up leaves the typed account and password as they are.
        if (!m_registration || !m_registration(newAccount, newPassword))
            return;
        m_account->setText(FromGbk(newAccount));
        m_password->setText(FromGbk(newPassword));
    });
    m_pages->addWidget(account);
    // editingFinished comes with Enter or the loss of focus, so the service is not asked at each
    // keystroke.
    connect(m_agent, &QLineEdit::editingFinished, this, &CSummit::askAgentName);

    auto* order = new QWidget(m_pages);
    auto* of = new QFormLayout(order);
    m_typeName = label(order, QString(), QColor(0, 150, 0));
    m_pageText = label(order, QString());
    m_quantity = new QSpinBox(order);
    m_quantity->setRange(1, 10000);
    m_unitPrice = label(order, QString(), Qt::red);
    m_totalPrice = label(order, QString(), Qt::red);
    m_rate = label(order, QString());
    of->addRow(label(order, QStringLiteral("画册类型：")), m_typeName);
    of->addRow(label(order, QStringLiteral("页数：")), m_pageText);
    of->addRow(label(order, QStringLiteral("数量：")), m_quantity);
    of->addRow(label(order, QStringLiteral("单价：")), m_unitPrice);
    of->addRow(label(order, QStringLiteral("折扣率：")), m_rate);
    of->addRow(label(order, QStringLiteral("总价：")), m_totalPrice);
    m_pages->addWidget(order);
    // Connected after setRange, which moves the box from 0 to 1, so that building the page asks
    // for no discount rate.
    connect(m_quantity, &QSpinBox::valueChanged, this, &CSummit::askDiscount);

    auto* recipient = new QWidget(m_pages);
    auto* rf = new QFormLayout(recipient);
    m_fullName = edit(recipient, 20);
    m_address = edit(recipient, 200);
    m_officePhone = edit(recipient, 20);
    m_homePhone = edit(recipient, 20);
    m_mobile = edit(recipient, 20, true);
    m_zipcode = edit(recipient, 10);
    // From template set 2 on, the two telephone fields take activity codes. Only their labels
    // change: the texts still travel in officePhone and homePhone.
    const bool codes = m_steps.TemplateSet() >= 2;
    rf->addRow(label(recipient, QStringLiteral("姓名：")), m_fullName);
    rf->addRow(label(recipient, QStringLiteral("地址：")), m_address);
    rf->addRow(label(recipient, codes ? QStringLiteral("活动代码2") : QStringLiteral("办公电话：")), m_officePhone);
    rf->addRow(label(recipient, codes ? QStringLiteral("活动代码1") : QStringLiteral("家庭电话：")), m_homePhone);
    rf->addRow(label(recipient, QStringLiteral("移动电话：")), m_mobile);
    rf->addRow(label(recipient, QStringLiteral("邮编：")), m_zipcode);
    m_pages->addWidget(recipient);

    auto* payment = new QWidget(m_pages);
    auto* pf = new QVBoxLayout(payment);
    m_bank = checkButton(payment, QStringLiteral("银行汇款"));
    m_alipay = checkButton(payment, QStringLiteral("支付宝"));
    // Each selects its pay mode; a second click on the selected one keeps it.
    m_bank->setAutoExclusive(true);
    m_alipay->setAutoExclusive(true);
    // The receipt box shares its parent with the two pay modes but is not auto-exclusive, so it
    // toggles without touching their choice.
    m_receipt = checkButton(payment, QStringLiteral("开具发票"));
    for (CButtonST* b : {m_bank, m_alipay, m_receipt})
        pf->addWidget(b, 0, Qt::AlignLeft);
    const ServiceDetails details = ServiceDetails::Load();
    pf->addWidget(label(payment, FromGbk(details.payeeName) + QLatin1Char(' ') + FromGbk(details.payeeBank)));
    pf->addWidget(label(payment, FromGbk(details.payeeAccount)));
    pf->addWidget(label(payment, FromGbk(details.shopAddress)));
    pf->addStretch(1);
    m_pages->addWidget(payment);

    m_preview = new QListWidget(m_pages);
    m_preview->setViewMode(QListView::IconMode);
    m_preview->setIconSize(QSize(200, 150));
    m_preview->setResizeMode(QListView::Adjust);
    m_pages->addWidget(m_preview);
    if (album) {
        // PreviewCaptions returns a caption per slot, so the index of a caption is also the slot
        // to draw. The pictures are made once, here; later changes to the album do not reach the
        // list.
        const QStringList captions = PreviewCaptions(album->GetSlotCount(), album->m_singlePage != 0);
        for (int i = 0; i < captions.size(); ++i) {
            m_preview->addItem(new QListWidgetItem(QIcon(QPixmap::fromImage(previewPicture(*album, i))), captions[i]));
        }
    }

    const QString captions[] = {QStringLiteral("上一步"), QStringLiteral("下一步"), QStringLiteral("取消")};
    for (int i = 0; i < 3; ++i) {
        auto* b = new CXPButton(this);
        b->setText(captions[i]);
        b->m_faceColour = QColor(0xEB, 0xEB, 0xEB);
        // The three buttons stand 100 pixels apart and end near the right margin: their left edges
        // are at 430, 530 and 630.
        b->setGeometry(kWidth - 30 - 3 * 100 + 100 * i, kHeight - 58, 88, 26);
        (i == 0 ? m_back : i == 1 ? m_next : m_cancel) = b;
    }
    connect(m_back, &QAbstractButton::clicked, this, &CSummit::OnBack);
    connect(m_next, &QAbstractButton::clicked, this, &CSummit::OnNext);
    connect(m_cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    // Filling the pages and showing the step come last, because they use the widgets made above,
    // the Back and Next buttons included.
    fillPages();
    ShowStep(m_steps.Current());
}

void CSummit::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), kFace);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x00, 0xC8, 0x00), 4));
    p.drawLine(kPageLeft, 55, width() - 30, 55);
    p.setPen(QPen(QColor(0x96, 0x96, 0x96), 2));
    p.setBrush(QColor(0xEB, 0xEB, 0xEB));
    p.drawRoundedRect(QRectF(25, 30, 155, height() - 89 - 30), 10, 10);
    p.drawRoundedRect(QRectF(25, height() - 80, width() - 30 - 25, 70), 10, 10);
    // The account, recipient and payment pages: a rounded panel over the page.
    const int step = m_pages->currentIndex();
    // The stack's index is compared with the step constants, which relies on the order in which
    // the pages were added.
    if (step == SummitSteps::Account || step == SummitSteps::Recipient || step == SummitSteps::Payment) {
        p.setPen(QPen(QColor(0x64, 0x64, 0x64), 1));
        p.setBrush(kFace);
        p.drawRoundedRect(QRectF(m_pages->geometry()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    }
}

void CSummit::SetPictures(const PictureSource& picture)
{
    // Each button gets two pictures, the first for the checked look and the second for the resting
    // one, each with its transparent colour. The pay modes share one pair and the two tick boxes
    // the other.
    const auto set = [&picture](CButtonST* button, int pressed, int resting) {
        const auto [on, onTransparent] = picture(pressed);
        const auto [off, offTransparent] = picture(resting);
        // Without a picture the button shows its caption alone.
        (void)button->SetBitmaps(on, onTransparent, off, offTransparent);
    };
    set(m_bank, 312, 313);
    set(m_alipay, 312, 313);
    set(m_receipt, 314, 315);
    set(m_autoUse, 314, 315);
}

void CSummit::SetRegistration(std::function<bool(std::string&, std::string&)> registration)
{
    m_registration = std::move(registration);
    // An empty function turns the button off again, so it can only be clicked when there is
    // something to call.
    m_register->setEnabled(static_cast<bool>(m_registration));
}

// Puts a question to the service and hands its result to answer. Questions can overlap, so
// m_asking is a counter and not a flag: after two quick changes of the quantity, the first answer
// lowers it from 2 to 1 and Next stays disabled until the second. The question should hold copies
// only, because it does not run in step with the wizard.
template <class Result> void CSummit::ask(std::function<Result()> question, std::function<void(const Result&)> answer)
{
    ++m_asking;
    updateButtons();
    ServiceWorker::RunFor<Result>(this, std::move(question), [this, answer = std::move(answer)](const Result& result) {
        // The count goes down before the visibility test, so that an ignored answer is still
        // counted as received.
        --m_asking;
        updateButtons();
        if (isVisible()) // a closed wizard acts on no late answer
            answer(result);
    });
}

void CSummit::askAgentName()
{
    // The text is copied now, both as the question and to recognise a late answer by.
    const std::string agent = ToGbk(m_agent->text());
    if (agent.empty()) {
        showText(m_agentName, QStringLiteral("   "));
        return;
    }
    struct Answer {
        AgentInfoAnswer info;
        QStringList messages;
    };
    ask<Answer>(
        [agent] {
            // Messages raised while asking are collected and travel with the answer, so that they
            // are shown by the wizard and not from within the question.
            const platform::ScopedMessageCapture capture;
            Answer a;
            a.info = AskAgentInfo(agent);
            a.messages = capture.Messages();
            return a;
        },
        [this, agent](const Answer& a) {
            ShowServiceMessages(a.messages);
            if (!a.info.answered || ToGbk(m_agent->text()) != agent)
                return; // told already, or typed anew meanwhile
            if (!a.info.record.found) {
                platform::ShowMessage(QStringLiteral("您输入的服务代理并不存在!"));
                // clear does not emit editingFinished, so emptying the field asks no new question.
                m_agent->clear();
                showText(m_agentName, QStringLiteral("   "));
            } else {
                showText(m_agentName, FromGbk(a.info.record.strings[2]));
            }
        });
}

void CSummit::askDiscount(int quantity)
{
    // Only the last quantity's rate counts; Next waits for it.
    m_quantityAsked = quantity;
    // The title is copied so that the question does not reach into m_steps.
    const std::string title = m_steps.fields.albumTypeTitle;
    ask<float>([title, quantity] { return GetDiscountRate(title, quantity); },
               [this, quantity](const float& rate) {
                   if (quantity != m_quantityAsked)
                       return;
                   (void)m_steps.SetQuantity(quantity, rate); // the spin box holds 1..10000
                   showPrices();
               });
}

// Brings the buttons, the account page and the prompt in line with the open questions and the
// current page. It must run after each change of m_asking, m_checkingAccount or the page.
void CSummit::updateButtons()
{
    const bool asking = Asking();
    m_next->setEnabled(!asking);
    m_back->setEnabled(!asking && m_steps.CanGoBack());
    // The account page is locked during the check, so that the account on the screen stays the one
    // being asked about.
    m_pages->widget(SummitSteps::Account)->setEnabled(!m_checkingAccount);
    const QString prompt = m_checkingAccount ? QStringLiteral("正在向在线服务核对帐号......")
                                             : SummitSteps::StepPrompt(m_pages->currentIndex());
    showText(m_prompt, prompt);
}

// Copies the fields to the widgets. Text typed since the last readPages is overwritten, so the
// callers read the pages first. A pay mode other than the Alipay text, an empty one included,
// selects the bank transfer.
void CSummit::fillPages()
{
    const SummitSteps::Fields& f = m_steps.fields;
    m_account->setText(FromGbk(f.account));
    m_password->setText(FromGbk(f.password));
    m_agent->setText(FromGbk(f.agent));
    m_agentCode->setText(FromGbk(f.agentCode));
    m_autoUse->setChecked(f.autoUse != 0);
    showText(m_typeName, FromGbk(f.albumTypeTitle));
    showText(m_pageText, QStringLiteral("%1页").arg(f.pages));
    {
        // Without the blocker, a changed value would call askDiscount, and refreshing the pages
        // would send a question to the service.
        const QSignalBlocker quiet(m_quantity);
        m_quantity->setValue(f.quantity);
    }
    m_fullName->setText(FromGbk(f.fullName));
    m_address->setText(FromGbk(f.address));
    m_officePhone->setText(FromGbk(f.officePhone));
    m_homePhone->setText(FromGbk(f.homePhone));
    m_mobile->setText(FromGbk(f.mobile));
    m_zipcode->setText(FromGbk(f.zipcode));
    (f.payMode == platform::Gbk("支付宝") ? m_alipay : m_bank)->setChecked(true);
    m_receipt->setChecked(f.receipt != 0);
    showPrices();
}

// Copies the widgets to the fields. The quantity is left out on purpose: it enters the fields
// through SetQuantity together with its discount rate, so the two cannot drift apart.
void CSummit::readPages()
{
    SummitSteps::Fields& f = m_steps.fields;
    f.account = ToGbk(m_account->text());
    f.password = ToGbk(m_password->text());
    f.agent = ToGbk(m_agent->text());
    f.agentCode = ToGbk(m_agentCode->text());
    f.autoUse = m_autoUse->isChecked() ? 1 : 0;
    f.fullName = ToGbk(m_fullName->text());
    f.address = ToGbk(m_address->text());
    f.officePhone = ToGbk(m_officePhone->text());
    f.homePhone = ToGbk(m_homePhone->text());
    f.mobile = ToGbk(m_mobile->text());
    f.zipcode = ToGbk(m_zipcode->text());
    // The pay mode is stored as GBK text, which fillPages compares with the same literal to
    // restore the choice.
    f.payMode = platform::Gbk(m_alipay->isChecked() ? "支付宝" : "银行汇款");
    f.receipt = m_receipt->isChecked() ? 1 : 0;
}

void CSummit::showPrices()
{
    const SummitSteps::Fields& f = m_steps.fields;
    // Prices show one decimal and are padded to five places, so 88.5 gets a leading space; the
    // rate shows three decimals, so 0.85 reads 0.850.
    showText(m_unitPrice, QString::asprintf("%5.1f", double(f.unitPrice)) + QStringLiteral("元"));
    showText(m_totalPrice, QString::asprintf("%5.1f", double(f.totalPrice)) + QStringLiteral("元"));
    showText(m_rate, QString::asprintf("%2.3f", double(f.discountRate)));
}

void CSummit::ShowStep(int step)
{
    for (int i = 0; i < 6; ++i) {
        CTStatic* label = m_stepLabels[std::size_t(i)];
        // The account step is greyed when the remembered account is used automatically. The
        // current step's colours are set afterwards and win over the grey.
        label->m_textColor = i == 0 && m_steps.AutoUse() ? QColor(0x96, 0x96, 0x96) : QColor(0x00, 0x96, 0xC8);
        label->m_faceColor = QColor(0xEB, 0xEB, 0xEB);
        label->m_rounded = 0;
        if (i == step) {
            label->m_textColor = QColor(0x00, 0x96, 0x00);
            // The highlighted label takes the wizard's face colour on steps 0 to 2 and pure white
            // on the later ones.
            label->m_faceColor = step <= 2 ? kFace : QColor(255, 255, 255);
            label->m_rounded = 1;
        }
        label->update();
    }
    m_pages->setCurrentIndex(step);
    // The whole wizard is repainted, because paintEvent draws the panel behind the page for some
    // steps only.
    update();
    m_next->setText(m_steps.NextText());
    // Comes after setCurrentIndex, since the prompt is chosen by the page shown.
    updateButtons();
}

void CSummit::OnNext()
{
    if (Asking())
        return;
    // Next works on the fields, so the typed values must be in them first.
    readPages();
    const SummitSteps::NextResult result = m_steps.Next();
    if (result == SummitSteps::NextResult::Finished) {
        accept();
        return;
    }
    if (result == SummitSteps::NextResult::Ask) {
        // The account is checked on the service; the wizard stays open and
        // Cancel works meanwhile.
        m_checkingAccount = true;
        // The question gets its own copy of the fields, so it does not depend on m_steps while it
        // waits.
        const SummitSteps::Fields fields = m_steps.fields;
        ask<SummitSteps::AccountAnswer>([fields] { return SummitSteps::AskAccount(fields); },
                                        [this](const SummitSteps::AccountAnswer& answer) {
                                            m_checkingAccount = false;
                                            // ask updated the buttons while the check was still
                                            // marked as running, so the page is unlocked and the
                                            // prompt restored here.
                                            updateButtons();
                                            // Staying was told; either way the current step shows.
                                            (void)m_steps.AnswerAccount(answer);
                                            fillPages();
                                            ShowStep(m_steps.Current());
                                        });
        return;
    }
    // The step may have changed the fields, so the widgets are filled again before the next page
    // shows.
    fillPages();
    ShowStep(m_steps.Current());
}

void CSummit::OnBack()
{
    if (Asking())
        return;
    // Read before going back, so that half-filled pages keep what was typed.
    readPages();
    m_steps.Back();
    ShowStep(m_steps.Current());
}

void CSummit::keyPressEvent(QKeyEvent* event)
{
    // Enter is the current step's next, never an unchecked end.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // While a question is open, OnNext returns at once, so Enter cannot get past the disabled
        // button.
        OnNext();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Only prepares the dialog and its worker; nothing is uploaded until Run. The request is moved in,
// and the job later reads it from this object.
CSummitData::CSummitData(OrderUpload::Request request, QWidget* parent) : QDialog(parent), m_request(std::move(request))
{
    setWindowTitle(QStringLiteral("画册数据生成中......"));
    auto* grid = new QGridLayout(this);
    m_progress = new QProgressBar(this);
    m_progress->setRange(0, 200);
    grid->addWidget(m_progress, 0, 0, 1, 2);
    m_elapsed = label(this, QString());
    m_remaining = label(this, QString());
    m_speed = label(this, QString());
    grid->addWidget(label(this, QStringLiteral("已 用 时:")), 1, 0);
    grid->addWidget(m_elapsed, 1, 1);
    grid->addWidget(label(this, QStringLiteral("剩余时间:")), 2, 0);
    grid->addWidget(m_remaining, 2, 1);
    grid->addWidget(label(this, QStringLiteral("传输速度:")), 3, 0);
    grid->addWidget(m_speed, 3, 1);
    m_cancel = new CDlgButton(QStringLiteral("取消"), this);
    grid->addWidget(m_cancel, 4, 1, Qt::AlignRight);
    connect(m_cancel, &QPushButton::clicked, this, &CSummitData::reject);
    m_timer = new QTimer(this);
    // Once a second is the pace at which the clock is ticked and the labels change.
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &CSummitData::OnTimer);
    m_worker = std::make_unique<ProgressWorker>(m_state);
    resize(380, 180);
}

void CSummitData::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    PaintLightPanel(p, rect());
}

// The worker function uses the request, the job and the result of this object, so it is cancelled
// before they are destroyed.
CSummitData::~CSummitData()
{
    if (m_worker)
        m_worker->Cancel();
}

// Uploads the order modally. The returned reference points into the dialog and is valid only as
// long as the dialog lives. An outcome other than Done closes the dialog as rejected, and the
// caller finds the cause in the result.
const OrderUpload::Result& CSummitData::Run()
{
    // The progress is reset before the worker starts, so that the first tick does not show values
    // of an earlier run.
    m_state.Reset();
    m_timer->start();
    m_worker->Start(
        [this](ProgressWorker& worker) {
            m_result = m_job.Run(m_request, worker.State());
            return m_result.outcome == OrderUpload::Outcome::Done ? platform::IDOK : platform::IDCANCEL;
        },
        [this](int command) {
            // The timer stops before the dialog closes, so no tick follows the end of the upload.
            m_timer->stop();
            done(command == platform::IDOK ? Accepted : Rejected);
        });
    exec();
    m_worker->Cancel();
    return m_result;
}

void CSummitData::OnTimer()
{
    platform::ProgressState& state = m_worker->State();
    m_progress->setValue(state.position);
    setWindowTitle(state.Status());
    // The phase is read once, because the worker may change it meanwhile and the done and total
    // values below must belong to the same phase.
    const int phase = m_job.phase;
    // Phase 2 is measured in bytes and the other phases in positions of the progress bar, so the
    // clock always gets two numbers of one unit.
    const int64_t done = phase == 2 ? int64_t(state.bytesDone) : int64_t(state.position);
    const int64_t total = phase == 2 ? int64_t(state.bytesTotal) : int64_t(platform::ProgressState::kMaxPosition);
    const SummitClock::Labels labels = m_clock.Tick(phase, done, total);
    showText(m_elapsed, labels.elapsed);
    // An empty text means there is no new value, and the label keeps the last one.
    if (!labels.remaining.isEmpty())
        showText(m_remaining, labels.remaining);
    if (!labels.speed.isEmpty())
        showText(m_speed, labels.speed);
}

void CSummitData::reject()
{
    // Cancel waits for the worker to wind down; its end closes the dialog.
    if (m_worker->IsRunning()) {
        // The button is disabled to show that Cancel was taken. Escape and the window's close
        // button come through here as well, so they cannot close the dialog under a running worker
        // either.
        m_cancel->setEnabled(false);
        m_worker->Cancel();
        return;
    }
    QDialog::reject();
}
