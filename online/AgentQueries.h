#pragma once

#include "online/tagAGENTINFO.h"

#include <string>
#include <vector>

// Service agents (AGENTINFO) and the reference lists of the account forms
// (PROFESSION, PROVINCE, PROVCITY). Texts are GBK.

// The agent's row; found flag 1 when it exists. The id is kept as given.
tagAGENTINFO ReadAgentInfo(const std::string& agentId);
// The same read, telling whether the service answered (false when it could
// not be reached or failed, its message shown).
struct AgentInfoAnswer {
    tagAGENTINFO record;
    bool answered = false;
};
AgentInfoAnswer AskAgentInfo(const std::string& agentId);
// 1 when the agent exists and the code matches (trailing blanks ignored on
// both sides, case counts; the server compares), else 0.
[[nodiscard]] int CheckAgentCode(const std::string& agentId, const std::string& code);
// Each replaces the list with the column's values in the server's order
// (NULL rows add nothing); empty and false when the list could not be read.
[[nodiscard]] bool ListProfessions(std::vector<std::string>& professions);
[[nodiscard]] bool ListProvinces(std::vector<std::string>& provinces);
[[nodiscard]] bool ListCities(const std::string& province, std::vector<std::string>& cities);
