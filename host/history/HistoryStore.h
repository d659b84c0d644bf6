// The history database of the native host: one SQLite file that keeps
// every recorded check (never a password), in WAL mode, written in one
// transaction a run, its schema version in PRAGMA user_version. Writers
// (--record) open it to write and migrate it; readers (`vorn history`) open
// it read-only, never change it, and never wait for a writer.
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

  // Opens the database at `path` to record checks, creating it and its
  // folder when missing, both for their owner alone, and brings an older
  // schema up to this one. False, with *error naming the path, for a file
  // that is not SQLite, is damaged, belongs to another program or has a
  // newer schema, and where SQLite cannot keep it in WAL mode: such a file
  // is left as it is. The WAL's -wal and -shm files stay beside it when the
  // store closes, so that a reader who may not write the folder can read.
  bool Open(const std::string& path, std::string* error);

  // Opens the existing database at `path` read-only: no write lock, no
  // migration (an older schema is read as it is; every schema so far has
  // the same checks table), no file made. An empty file is a history
  // without checks. False, with *error naming the path, as Open, or when
  // WAL's -wal and -shm files are missing and cannot be made (a folder this
  // user may not write) or cannot be read.
  bool OpenToRead(const std::string& path, std::string* error);

  // Stores `records` in one transaction: all of them or, on any failure,
  // none.
  bool Append(const std::vector<CheckRecord>& records, std::string* error);

  // Every login with a stored check, in order.
  bool Logins(std::vector<std::string>* logins, std::string* error);

  // The successful readings of `login` from `since` on, in the order they
  // were recorded (a clock set back puts a later reading at an earlier
  // time); when there are none, the last one recorded before it, if any.
  // With `tariff`, the last one's tariff too, the one that the table, the
  // JSON and the chart show (the forecast needs none).
  bool Readings(const std::string& login, int64_t since, bool tariff,
                std::vector<Reading>* readings, std::string* error);

 private:
  bool Fail(const char* what, std::string* error) const;
  bool Execute(const char* sql, std::string* error);
  bool ReadSchema(int64_t* applicationId, int64_t* version, int64_t* objects,
                  std::string* error);
  bool CheckSchema(bool reading, std::string* error);
  bool UseWal(std::string* error);
  bool Migrate(std::string* error);

  sqlite3* db_ = nullptr;
  std::string path_;
  bool empty_ = false;  // read-only, and no schema yet: no checks
};

}  // namespace history
}  // namespace host
