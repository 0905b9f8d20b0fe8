/*
 * Gathers the service's answers for an album order and steps the order wizard through its pages.
 * The Ask functions return plain structs with the messages captured on the way, so that the
 * window's thread can show them later. In SummitSteps, Start fills the fields and Next advances,
 * except at the account step, where it returns Ask and AnswerAccount moves on once AskAccount's
 * result is in. FillOrder copies the fields to the order record. SummitClock turns upload progress
 * into label texts.
 */
#include "online/SubmitWizard.h"

#include "online/AgentQueries.h"
#include "online/DatabaseSettings.h"
#include "online/PriceQueries.h"
#include "online/UserAccounts.h"
#include "platform/Gbk.h"
#include "platform/Messages.h"

#include <algorithm>

using U = tagUSERINFO;

QString NoOnlineOrderText(const QStringList& details)
{
    QString text = QStringLiteral("无法连接在线服务，现在不能在线订购画册。");
    for (const QString& detail : details)
        if (!detail.trimmed().isEmpty())
            text += QLatin1Char('\n') + detail.trimmed();
    return text;
}

void ShowServiceMessages(const QStringList& messages)
{
    for (const QString& message : messages)
        platform::ShowMessage(message);
}

SubmitStart AskSubmitStart(const std::string& account, const std::string& password, const std::string& agent,
                           const std::string& agentCode, const std::string& albumTypeTitle, int pages)
{
    SubmitStart start;
    start.configured = !DatabaseSettings::StoredConnectionText().isEmpty();
    const platform::ScopedMessageCapture capture;
    const UserInfoAnswer remembered = AskUserInfo(account);
    start.answered = remembered.answered;
    start.row = remembered.record;
    if (start.answered) {
        start.passwordMatch = start.row.found && CheckUserPassword(account, password) == 2;
        // Without an agent this stays false, whereas AccountAnswer's agentOk is true then.
        start.agentOk = !agent.empty() && CheckAgentCode(agent, agentCode) != 0;
        start.price = GetAlbumPriceData(albumTypeTitle, pages);
    }
    start.messages = capture.Messages();
    return start;
}

PriceAnswer AskAlbumPrice(const std::string& albumTypeTitle, int pages)
{
    PriceAnswer answer;
    const platform::ScopedMessageCapture capture;
    answer.price = GetAlbumPriceData(albumTypeTitle, pages);
    answer.messages = capture.Messages();
    // Any captured message counts as a failure; a price of 0 without one does not.
    answer.failed = !answer.messages.isEmpty();
    return answer;
}

SummitSteps::SummitSteps(bool autoUse, int templateSet)
    : m_step(autoUse ? Order : Account), m_autoUse(autoUse), m_templateSet(templateSet)
{
    fields.payMode = platform::Gbk("银行汇款");
    fields.autoUse = autoUse ? 1 : 0;
}

bool SummitSteps::CanGoBack() const
{
    // The lowest step reachable is the one the constructor chose: with autoUse Back works from
    // step 2 and stops at Order, otherwise it works from step 1 and stops at Account.
    return m_step >= (m_autoUse ? 2 : 1);
}

QString SummitSteps::NextText() const
{
    return m_step == Preview ? QStringLiteral("提交") : QStringLiteral("下一步");
}

QString SummitSteps::StepLabel(int step)
{
    static const char* const labels[] = {" 帐号信息", " 定单信息",     " 收件人地址",
                                         " 付款方式", " 定单画面确认", " 数据上传"};
    // The upper bound is inclusive: label 5 names the upload, which comes after the five wizard
    // steps. StepPrompt has no text for it and returns an empty string there.
    return step >= 0 && step <= kStepCount ? QString::fromUtf8(labels[step]) : QString();
}

QString SummitSteps::StepPrompt(int step)
{
    static const char* const prompts[] = {"请输入帐号信息", "请输入定单信息", "请输入收件人地址及联系方法",
                                          "请选择支付方法", "请确认定单画面内容"};
    return step >= 0 && step < kStepCount ? QString::fromUtf8(prompts[step]) : QString();
}

void SummitSteps::Back()
{
    if (CanGoBack())
        --m_step;
}

SummitSteps::NextResult SummitSteps::Next()
{
    NextResult result = NextResult::Moved;
    switch (m_step) {
    case Account:
        return NextResult::Ask;
    case Recipient:
        result = checkRecipient();
        break;
    case Preview:
        return NextResult::Finished;
    default:
        break;
    }
    if (result == NextResult::Moved)
        ++m_step;
    return result;
}

SummitSteps::AccountAnswer SummitSteps::AskAccount(const Fields& fields)
{
    AccountAnswer answer;
    const platform::ScopedMessageCapture capture;
    const UserInfoAnswer asked = AskUserInfo(fields.account);
    answer.answered = asked.answered;
    answer.row = asked.record;
    if (answer.answered && answer.row.found) {
        // The agent is asked about only after the password matched. AnswerAccount turns a wrong
        // password away first, so the default true of agentOk is not looked at then.
        answer.passwordMatch = CheckUserPassword(fields.account, fields.password) == 2;
        if (answer.passwordMatch && !fields.agent.empty())
            answer.agentOk = CheckAgentCode(fields.agent, fields.agentCode) != 0;
    }
    answer.messages = capture.Messages();
    return answer;
}

SummitSteps::NextResult SummitSteps::AnswerAccount(const AccountAnswer& answer)
{
    // An answer that comes in after the wizard has moved on, such as a second one to a repeated
    // Next, must not advance it again.
    if (m_step != Account)
        return NextResult::Stayed;
    if (!answer.answered) {
        platform::ShowMessage(NoOnlineOrderText(answer.messages));
        return NextResult::Stayed;
    }
    ShowServiceMessages(answer.messages);
    const tagUSERINFO& row = answer.row;
    if (!row.found || !answer.passwordMatch) {
        platform::ShowMessage(QStringLiteral("用户账号或密码不正确，请在系统设置中重新输入用户帐号及密码!"));
        return NextResult::Stayed;
    }
    if (!answer.agentOk) {
        if (platform::ShowMessage(QStringLiteral("服务代理或验证码不正确，是否重新输入(Y/N)?"),
                                  platform::MB_YESNO | platform::MB_ICONQUESTION) == platform::IDYES)
            return NextResult::Stayed;
        fields.agent.clear();
        fields.agentCode.clear();
    }
    accountRow = row;
    fields.fullName = row[U::FullName];
    fields.address = row[U::Address];
    fields.mobile = row[U::Mobile];
    fields.zipcode = row[U::Zipcode];
    // From template set 2 on, activity codes take the place of the phones, so the account's
    // numbers are not filled in.
    if (m_templateSet < 2) {
        fields.officePhone = row[U::OfficePhone];
        fields.homePhone = row[U::HomePhone];
    }
    ++m_step;
    return NextResult::Moved;
}

SummitSteps::NextResult SummitSteps::checkRecipient()
{
    if (fields.fullName.empty() || fields.address.empty() || fields.mobile.empty()) {
        platform::ShowMessage(QStringLiteral("姓名、地址及移动电话均不能为空，请重输!  "));
        return NextResult::Stayed;
    }
    return NextResult::Moved;
}

bool SummitSteps::SetQuantity(int quantity, float discountRate)
{
    if (quantity < 1 || quantity > 10000)
        return false;
    fields.quantity = quantity;
    fields.discountRate = discountRate;
    // A rate of 0.5 with a unit price of 100 and 3 albums gives 150.
    fields.totalPrice = fields.discountRate * fields.unitPrice * static_cast<float>(quantity);
    return true;
}

void SummitSteps::Start(const tagUSERINFO& record, const std::string& keptAgentCode, const std::string& albumTypeTitle,
                        int pages, float unitPrice)
{
    fields.account = record[U::AccountId];
    fields.password = record[U::Password];
    fields.agent = record[U::AgentId];
    fields.agentCode = keptAgentCode;
    fields.albumTypeTitle = albumTypeTitle;
    fields.pages = pages;
    fields.unitPrice = unitPrice;
    // One album at rate 1 makes the total equal the unit price, in step with SetQuantity's
    // formula.
    fields.quantity = 1;
    fields.discountRate = 1.0f;
    fields.totalPrice = unitPrice;
    fields.fullName = record[U::FullName];
    fields.address = record[U::Address];
    fields.mobile = record[U::Mobile];
    fields.zipcode = record[U::Zipcode];
    if (m_templateSet < 2) {
        fields.officePhone = record[U::OfficePhone];
        fields.homePhone = record[U::HomePhone];
    }
    if (record.found)
        accountRow = record;
}

// Writes only these members; the rest of the record, found included, stays as the caller passed
// it. The agent code and autoUse are not copied, so a caller that needs them must take them from
// fields.
void SummitSteps::FillOrder(tagUSERINFO& record) const
{
    record[U::AccountId] = fields.account;
    record[U::Password] = fields.password;
    record[U::AgentId] = fields.agent;
    record[U::FullName] = fields.fullName;
    record[U::Address] = fields.address;
    record[U::OfficePhone] = fields.officePhone;
    record[U::HomePhone] = fields.homePhone;
    record[U::Mobile] = fields.mobile;
    record[U::Zipcode] = fields.zipcode;
    record[U::PayMode] = fields.payMode;
    record.invoice = fields.receipt;
    record.quantity = fields.quantity;
    record.unitPrice = fields.unitPrice;
    record.totalPrice = fields.totalPrice;
    record.discountRate = fields.discountRate;
}

// Minutes are the largest unit: 59 gives 59秒, 125 gives 2分5秒 and 3600 gives 60分0秒.
QString SummitClock::Seconds(int64_t seconds)
{
    if (seconds < 60)
        return QStringLiteral("%1秒").arg(seconds);
    return QStringLiteral("%1分%2秒").arg(seconds / 60).arg(seconds % 60);
}

SummitClock::Labels SummitClock::Tick(int phase, int64_t done, int64_t total)
{
    // done changes its unit with the phase, pages then bytes, so the old count must not enter the
    // first speed of the new phase. elapsedSeconds runs on across phases.
    if (phase != lastPhase) {
        lastPhase = phase;
        phaseSeconds = 0;
        lastDone = 0;
    }
    Labels labels;
    labels.elapsed = Seconds(elapsedSeconds);
    // done is a divisor below; at 0 the remaining text stays empty.
    if (done > 0) {
        const int64_t left = std::max<int64_t>(0, total - done);
        if (phase == 1) {
            labels.remaining = Seconds(left * elapsedSeconds / done);
        } else {
            // Time left at the phase's average pace: 30 of 120 done after 10 seconds leaves 90 *
            // 10 / 30 = 30 seconds. Multiplying first keeps the integer division from dropping the
            // rate's fraction.
            labels.remaining = Seconds(left * phaseSeconds / done);
        }
    }
    // Relies on one call a second: the bytes since the last call are then the bytes per second, so
    // 51200 more show as 50.00 k/s.
    if (phase == 2)
        labels.speed = QString::asprintf("%5.2f k/s", double(done - lastDone) / 1024.0);
    ++elapsedSeconds;
    ++phaseSeconds;
    lastDone = done;
    return labels;
}
