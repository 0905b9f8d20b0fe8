#pragma once

#include <string>
#include <string_view>

// Base64 of RFC 4648 (standard alphabet, "=" padding) as one line: the mail
// client's headers, logins and bodies and the HTTP proxy login use it.
std::string Base64EncodeBytes(std::string_view data);
// The text up to its first zero byte.
std::string Base64EncodeString(const char* text);
// The same text folded into lines of at most lineLength characters, each
// ended by CR LF (mail bodies: servers refuse lines above 998 characters).
std::string Base64EncodeLines(std::string_view data, int lineLength = 76);
