#pragma once

#include <string>

class QWidget;

// The login asked before an order when the remembered account is unknown or
// its password does not match: true with the account and password entered
// (GBK), false on Cancel.
bool AskOrderLogin(QWidget* parent, std::string& account, std::string& password);
