#pragma once

#include "online/tagUSERINFO.h"

#include <QString>

#include <cstdint>
#include <string>

// The steps of the order wizard (CSummit) without its windows: account,
// order line, recipient, payment, preview. The fields are the pages' data;
// the wizard's widgets only show them and call Next and Back.
class SummitSteps {
public:
    enum Step { Account = 0, Order = 1, Recipient = 2, Payment = 3, Preview = 4 };
    static constexpr int kStepCount = 5;
    enum class NextResult { Moved, Stayed, Finished };

    struct Fields {
        // account page (at most 20 characters each)
        std::string account, password, agent, agentCode;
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
    bool AutoUse() const { return m_autoUse; }
    bool CanGoBack() const;
    // "提交" at the last step, "下一步" before.
    QString NextText() const;
    static QString StepLabel(int step);
    static QString StepPrompt(int step);

    void Back();
    // The current step's checks, then one step on; the last step finishes.
    // Asks the account and agent on the service at the account step.
    NextResult Next();

    // The order page's figures for a quantity: rate by the album title's
    // tier, total = rate x unit price x quantity. False for a quantity
    // outside 1..10000 (the fields stay).
    bool SetQuantity(int quantity);

    // The record of the order as the wizard leaves it.
    void FillOrder(tagUSERINFO& record) const;
    // The pages filled from the record (account, recipient) and the price.
    void Start(const tagUSERINFO& record, const std::string& keptAgentCode, const std::string& albumTypeTitle,
               int pages, float unitPrice);

    Fields fields;
    // Set when the account step read the account: its row.
    tagUSERINFO accountRow;

private:
    NextResult checkAccount();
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
