// The history database of the native host: one SQLite file that keeps
// every recorded check (never a password), in WAL mode, written in one
// transaction a run, its schema version in PRAGMA user_version.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/history/Forecast.h"

struct sqlite3;

namespace host {
namespace history {

// One check as stored: who, when (Unix time, UTC), and what came of it.
struct CheckRecord {
  std::string login;  // UTF-8
  int64_t time = 0;
  bool ok = false;
  // A failure: the module's text, and the code it names, where it names one.
  std::string error;
  bool hasErrorCode = false;
  int64_t errorCode = 0;
  // A success: the module's answer.
  double balance = 0, overdraft = 0;
  std::string tariff;
  int64_t tariffDays = -1, tariffDaysLeft = -1;
};

// $XDG_DATA_HOME/vorn/history.sqlite3, or ~/.local/share/vorn/history.sqlite3
// when XDG_DATA_HOME is unset, empty or not an absolute path.
std::string DefaultHistoryPath();

class HistoryStore {
 public:
  HistoryStore() = default;
  HistoryStore(const HistoryStore&) = delete;
  HistoryStore& operator=(const HistoryStore&) = delete;
  ~HistoryStore();

  // Opens the database at `path`, creating it and its folder when missing,
  // both for their owner alone, and brings an older schema up to this one.
  // False, with *error naming the path, for a file that is not SQLite, is
  // damaged, belongs to another program or has a newer schema: such a file
  // is left as it is.
  bool Open(const std::string& path, std::string* error);

  // Stores `records` in one transaction: all of them or, on any failure,
  // none.
  bool Append(const std::vector<CheckRecord>& records, std::string* error);

  // Every login with a stored check, in order.
  bool Logins(std::vector<std::string>* logins, std::string* error);

  // The successful readings of `login` from `since` on, in time order; when
  // there are none, the last one before it, if any. Their tariffs only when
  // `tariffs` asks for them (the forecast needs none, and is faster so).
  bool Readings(const std::string& login, int64_t since, bool tariffs,
                std::vector<Reading>* readings, std::string* error);

 private:
  bool Fail(const std::string& what, std::string* error) const;
  bool Execute(const char* sql, std::string* error);
  bool ReadSchema(int64_t* applicationId, int64_t* version, int64_t* objects,
                  std::string* error);
  bool Migrate(std::string* error);

  sqlite3* db_ = nullptr;
  std::string path_;
};

}  // namespace history
}  // namespace host
