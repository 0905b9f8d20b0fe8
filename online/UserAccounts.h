#pragma once

#include "online/tagUSERINFO.h"

#include <cstdint>
#include <string>

// Accounts of the online service (USERINFO). The program never reads a
// stored password: the server compares and changes it.

// An empty record: user type "0", found flag 0, numbers 0.
tagUSERINFO InitUserRecord();
// The account's row (GBK id, not trimmed) without its password; found flag
// 1 when it exists.
tagUSERINFO ReadUserInfo(const std::string& accountId);
// The same read, telling whether the service answered: false when it could
// not be reached or failed (its message shown), so that "not found" is
// only said of an account the service does not know.
struct UserInfoAnswer {
    tagUSERINFO record;
    bool answered = false;
};
UserInfoAnswer AskUserInfo(const std::string& accountId);

// A new account: the row is only ever inserted, so a registration can never
// replace an existing account.
enum class [[nodiscard]] RegisterResult { Registered, Exists, Failed };
RegisterResult RegisterUserInfo(const tagUSERINFO& record);
// The personal data of an existing account (name, address, phones,
// province, city, profession, postcode, e-mail); never its password, status
// or code. 1 when the row was written.
[[nodiscard]] int ModifyUserInfo(const tagUSERINFO& record);
// 2 when the password matches the account's (trailing blanks ignored, case
// counts), 1 when it differs or the id is empty, 0 when there is no such
// account or the database cannot answer.
[[nodiscard]] int CheckUserPassword(const std::string& accountId, const std::string& password);
// One command that sets the new password only where the old one matches
// (compared as CheckUserPassword does): 2 changed, 1 no account with that
// password, 0 no answer.
[[nodiscard]] int ChangeUserPassword(const std::string& accountId, const std::string& oldPassword,
                                     const std::string& newPassword);
// Sets the status "已激活" where the account's stored code equals code
// (a stored 0 or NULL never matches): 2 activated, 1 wrong account or code,
// 0 no answer.
[[nodiscard]] int ActivateUser(const std::string& accountId, int32_t code);
// A new code for an account not yet activated: 1 set, 0 not.
[[nodiscard]] int SetActivationCode(const std::string& accountId, int32_t code);
// A code from the system's cryptographic random source: six digits, never 0.
int32_t NewActivationCode();
