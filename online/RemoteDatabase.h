#pragma once

#include <QString>

#include <functional>

class SqlConnection;

// The remote database client: free functions over the service's tables.
// Every operation but the two counters opens the calling thread's connection
// itself (ConnectDatabase), runs its commands, and returns a plain value;
// callers never see a connection or a database error.

// Makes the calling thread's connection ready, replacing the one it had:
// 1 when open, 0 otherwise. With showErrors a failure to open is shown.
[[nodiscard]] int ConnectDatabase(int showErrors);

// Add one to today's login or production count in SUMMARY, "today" being the
// server's date. They use the connection the operation before left open and
// never connect by themselves; they are silent in every case.
void CountDailyLogin();
void CountDailyProduction();

namespace database_client {

enum class Errors { Shown, Silent };

// The common shape of an operation: connect (showing a failure to open when
// connectErrors is Shown), run body on the connection; a database error in
// it ends it and is shown unless queryErrors is Silent. True when body ran
// to its end.
[[nodiscard]] bool WithDatabase(Errors connectErrors, Errors queryErrors, const std::function<void(SqlConnection&)>& body);
// The same on the connection the caller just opened.
[[nodiscard]] bool WithConnected(Errors queryErrors, const std::function<void(SqlConnection&)>& body);

// "?, ?, ..." for count values.
QString Placeholders(qsizetype count);

// The server's date as "yyyy/MM/dd" (SUMMARY's day text); throws
// DatabaseFailure.
QString ServerDayText(SqlConnection& connection);

} // namespace database_client
