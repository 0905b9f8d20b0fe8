#pragma once

#include <QString>

#include <string>

class QWidget;

// The account commands of the main view, on the remembered account of the
// environment: register (注册帐号), activate (激活帐号) and modify (修改帐号).
// The service is asked on workers; the commands return at once and the
// dialogs open when it has answered.
namespace account_commands {

QString NoServiceText();
// Registration: true after OK, the new account and password remembered
// (status "0"), their GBK texts in account and password when given.
[[nodiscard]] bool RunRegistration(QWidget* parent, std::string* account = nullptr, std::string* password = nullptr);
void RunActivation(QWidget* parent);
void RunModification(QWidget* parent);

} // namespace account_commands
