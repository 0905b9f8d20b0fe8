#pragma once

#include "online/tagUSERINFO.h"

#include <string>

// Accounts of the online service (USERINFO).

// An empty record: user type "0", found flag 0, numbers 0.
tagUSERINFO InitUserRecord();
// The account's row (GBK id, not trimmed); found flag 1 when it exists.
tagUSERINFO ReadUserInfo(const std::string& accountId);
// The same read, telling whether the service answered: false when it could
// not be reached or failed (its message shown), so that "not found" is
// only said of an account the service does not know.
struct UserInfoAnswer {
    tagUSERINFO record;
    bool answered = false;
};
UserInfoAnswer AskUserInfo(const std::string& accountId);
// Registers (new id) or modifies (existing id) the account: every column
// but the user type. 1 when written; 0 for an empty id (nothing asked).
int WriteUserInfo(const tagUSERINFO& record);
// 2 when the password matches the account's (trailing blanks ignored, case
// counts), 1 when it differs or the id is empty, 0 when there is no such
// account or the database cannot answer. The server compares: the stored
// password never comes to the program.
int CheckUserPassword(const std::string& accountId, const std::string& password);
