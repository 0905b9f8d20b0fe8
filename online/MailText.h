#pragma once

#include <QStringList>

#include <ctime>
#include <string>
#include <vector>

// The header and body lines of the mail client's messages. Texts are GBK;
// CR and LF are removed from every text that goes into a header line, so
// that no caller's text can add header lines.
namespace mailtext {

inline constexpr char kBoundary[] = "====MajorSplitTag====";

// The text without CR, LF and NUL.
std::string HeaderSafe(std::string_view text);
// Whether the GBK text shows as Latin-1 (no encoded word needed).
[[nodiscard]] bool IsPlainHeaderText(std::string_view gbk);

// "Date:" and the time with its offset from UTC (English names, C form).
std::string MakeDateHeader(std::time_t when);
std::string FormatDateHeader(const std::tm& local, long utcOffsetSeconds);
std::string MakeAddressHeader(std::string_view text, std::string_view name, bool withName);
std::string MakeToHeader(std::string_view recipient);
std::string MakeSubjectHeader(std::string_view subject);
std::string MakeMailerHeader();
std::string MakeMailHeaders(std::string_view headerSender, std::string_view recipient, std::string_view subject,
                            bool withAttachments, std::time_t when);

// The body after the headers up to and with the final ".": the text in
// Base64, and each attachment (local paths) as a part of its own.
std::string MakeMailBody(std::string_view bodyText, const QStringList& attachments);
std::string MakeMixedBody(std::string_view bodyText, const QStringList& attachments);
// The file's bytes in Base64 lines; empty when it cannot be read.
std::string EncodeAttachment(const QString& path);

} // namespace mailtext
