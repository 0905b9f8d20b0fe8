#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <string>

class CanvasController;

// The values the settings dialog's pages edit: plain copies of settings of
// the environment (and the canvas's picture quality), loaded before the
// dialog opens and stored after it ended with OK.
struct SystemSettings {
    // Display page.
    int quality = 1; // 1 high, 2 medium, 3 low
    int turnSpeed = 15;
    int gridSpacing = 100; // pixels at the album's resolution
    int ruler = 0;
    int grid = 0;
    // Edit page.
    int undoLevels = 5;
    int keyStep = 1;
    int layoutMode = 0;
    int templateSet = 1;
    int switchStyle = 0;
    int chooseTypeAtStart = 1;
    int orderByMail = 0;
    int editTitlePage = 0;
    // Account page (GBK). The stored password never reaches the dialog: a
    // new one is set only when the user typed one (or cleared it).
    std::string account;
    std::string agent;
    std::string code;
    bool hasStoredPassword = false;
    std::optional<std::string> newPassword;
    int autoUseAccount = 0; // "自动使用下列账号"

    // From the environment; quality from the canvas when there is one.
    static SystemSettings Load(const CanvasController* canvas);
    // Back into the environment and the canvas; the interface style switch
    // is written for the next start (or a pending one withdrawn).
    void Store(CanvasController* canvas) const;
    // The password the account check uses: the typed or the stored one.
    std::string Password() const;

    // Grid spacing units: the text the field shows in centimetres, and
    // pixels from a number of centimetres (2.54 in single precision).
    static QString PixelsToCentimetresText(double pixels, double dpi);
    static int CentimetresToPixels(double centimetres, double dpi);
    // Template sets from style set 1 on always choose the album type at start.
    [[nodiscard]] static bool TemplateSetForcesTypeChoice(int templateSet) { return templateSet >= 2; }
    // The switch check at opening, from the INTERFACESTYLE value (empty:
    // none) and the style in use.
    static int InitialSwitchStyle(const QString& registryValue, int styleInUse);
};

// The account checks of the dialog's OK; results as the online service
// gives them (user: 1 wrong password or empty account, 2 match, 0 no such
// account or no service; agent: 0 wrong code). They run on a worker thread.
struct AccountChecks {
    std::function<int(const std::string& account, const std::string& password)> checkUserPassword;
    std::function<int(const std::string& agent, const std::string& code)> checkAgentCode;
    // The account's user type text ("0" when it has no row), stored after OK.
    std::function<std::string(const std::string& account)> readUserType;

    // The checks of the online service's database.
    static AccountChecks Service();
};

// What the service said about the account data typed into the dialog.
struct AccountAnswers {
    int user = 0;
    int agent = 1;              // 1 when no code was typed (nothing to check)
    std::string userType = "0"; // of a matching account; "0" otherwise

    // Asks what the typed data needs: nothing for an empty account or an
    // empty verification code, the user type only of a matching account.
    static AccountAnswers Ask(const AccountChecks& checks, const std::string& account, const std::string& password,
                              const std::string& agent, const std::string& code);
    // Asks the service for anything at all.
    [[nodiscard]] static bool NeedsService(const std::string& account, const std::string& code)
    {
        return !account.empty() || !code.empty();
    }
};

// Saves the environment's settings; when they cannot be written the user is
// told so, with the settings file (the values still hold for this run).
bool SaveSettingsOrTell();
