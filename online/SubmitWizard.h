#pragma once

#include "online/tagUSERINFO.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <string>

// The order command and the wizard ask the service on a worker, never on
// the window's thread; what the service said meanwhile (its failures) comes
// back with the answer and is shown by the window afterwards.

// "Cannot reach the service": the command's own words first, then what the
// service's client said.
QString NoOnlineOrderText(const QStringList& details = {});
// Shows each message on this thread.
void ShowServiceMessages(const QStringList& messages);

// What the order command needs from the service before its dialogs: the
// remembered account, its password and agent checked, the album's price.
struct SubmitStart {
    bool configured = false; // a service is set at all
    bool answered = false;   // it answered the account question
    tagUSERINFO row;         // the account's row (found flag when it exists)
    bool passwordMatch = false;
    bool agentOk = false; // the agent and its code match (asked only with an agent)
    float price = 0.0f;   // asked only when the service answered
    QStringList messages;
};
// Runs on a worker.
SubmitStart AskSubmitStart(const std::string& account, const std::string& password, const std::string& agent,
                           const std::string& agentCode, const std::string& albumTypeTitle, int pages);

// The album's price from the service (the price command), on a worker.
struct PriceAnswer {
    float price = 0.0f;
    bool failed = false; // the service was asked and did not answer
    QStringList messages;
};
PriceAnswer AskAlbumPrice(const std::string& albumTypeTitle, int pages);

// The steps of the order wizard (CSummit) without its windows: account,
// order line, recipient, payment, preview. The fields are the pages' data;
// the wizard's widgets only show them and call Next and Back.
class SummitSteps {
public:
    enum Step { Account = 0, Order = 1, Recipient = 2, Payment = 3, Preview = 4 };
    static constexpr int kStepCount = 5;
    // Ask: the step needs the service's answer first; ask AskAccount on a
    // worker and hand what it said to AnswerAccount.
    enum class [[nodiscard]] NextResult { Moved, Stayed, Finished, Ask };

    struct Fields {
        // account page (at most 20 characters each)
        std::string account, password, agent, agentCode;
        // "下次提交时自动使用该帐号": after the wizard, remember the account
        // and use it without asking next time.
        int32_t autoUse = 0;
        // order page
        std::string albumTypeTitle;
        int32_t pages = 0;
        int32_t quantity = 1;
        float unitPrice = 0.0f;
        float discountRate = 1.0f;
        float totalPrice = 0.0f;
        // recipient page
        std::string fullName, address, officePhone, homePhone, mobile, zipcode;
        // payment page
        std::string payMode; // "银行汇款" or "支付宝" (GBK)
        int32_t receipt = 0;
    };

    // templateSet: the template-set setting (2 and above: activity codes in
    // place of the phones).
    SummitSteps(bool autoUse, int templateSet);

    int Current() const { return m_step; }
    int TemplateSet() const { return m_templateSet; }
    [[nodiscard]] bool AutoUse() const { return m_autoUse; }
    [[nodiscard]] bool CanGoBack() const;
    // "提交" at the last step, "下一步" before.
    QString NextText() const;
    static QString StepLabel(int step);
    static QString StepPrompt(int step);

    void Back();
    // The current step's checks, then one step on; the last step finishes.
    // The account step answers Ask.
    NextResult Next();

    // The account page's questions to the service (run on a worker).
    struct AccountAnswer {
        bool answered = false; // the service could be asked
        tagUSERINFO row;
        bool passwordMatch = false;
        bool agentOk = true; // true without an agent
        QStringList messages;
    };
    static AccountAnswer AskAccount(const Fields& fields);
    // The account step's checks with the service's answer (on the window's
    // thread: it may ask the user); moves on when they pass.
    NextResult AnswerAccount(const AccountAnswer& answer);

    // The order page's figures for a quantity and the rate of its tier
    // (GetDiscountRate, asked on a worker): total = rate x unit price x
    // quantity. False for a quantity outside 1..10000 (the fields stay).
    [[nodiscard]] bool SetQuantity(int quantity, float discountRate);

    // The record of the order as the wizard leaves it.
    void FillOrder(tagUSERINFO& record) const;
    // The pages filled from the record (account, recipient) and the price.
    void Start(const tagUSERINFO& record, const std::string& keptAgentCode, const std::string& albumTypeTitle,
               int pages, float unitPrice);

    Fields fields;
    // Set when the account step read the account: its row.
    tagUSERINFO accountRow;

private:
    NextResult checkRecipient();

    int m_step = 0;
    bool m_autoUse = false;
    int m_templateSet = 0;
};

// The labels of the upload dialog (CSummitData) from the progress, one call
// a second.
class SummitClock {
public:
    struct Labels {
        QString elapsed;
        QString remaining; // empty: left as it was
        QString speed;     // empty: left as it was
    };
    static QString Seconds(int64_t seconds);
    // done and total: pages while generating (phase 1), bytes while
    // transferring (phase 2).
    Labels Tick(int phase, int64_t done, int64_t total);

    int64_t elapsedSeconds = 0;
    int64_t phaseSeconds = 0;
    int64_t lastDone = 0;
    int lastPhase = 1;
};
