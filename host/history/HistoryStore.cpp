// The history database over libsqlite3: every value goes in as a bound
// parameter, every statement is finalised on every way out.
#include "host/history/HistoryStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "host/output/Translation.h"
#include "host/output/Wording.h"

namespace host {
namespace history {
namespace {

// "vorn" in ASCII: PRAGMA application_id of a history database, so that
// another program's SQLite file is told apart from an empty one.
constexpr int64_t kApplicationId = 0x766F726E;
// A second writer (a cron job while a person records) waits this long for
// the first one's transaction.
constexpr int kBusyMilliseconds = 30000;
// A reader waits for no transaction; only for the moments in which a
// writer rebuilds the WAL index (after a crash) or restarts the WAL.
constexpr int kReaderBusyMilliseconds = 2000;

// The schema, one step a version: step i brings version i to version i + 1.
const char* const kMigrations[] = {
    // 1: the checks themselves.
    "CREATE TABLE checks ("
    " login TEXT NOT NULL,"
    " checked_at INTEGER NOT NULL,"  // Unix time, seconds, UTC
    " ok INTEGER NOT NULL,"
    " error_code INTEGER,"
    " error TEXT,"
    " balance REAL,"
    " overdraft REAL,"
    " tariff TEXT,"
    " tariff_days INTEGER,"
    " tariff_days_left INTEGER)",
    // 2: an account's readings in time order without a scan of the table;
    // what the forecast reads is in the index itself.
    "CREATE INDEX checks_by_login_time ON checks (login, checked_at, ok, balance, overdraft)",
};
constexpr int64_t kSchemaVersion = sizeof kMigrations / sizeof kMigrations[0];

// A prepared statement, finalised when it goes out of scope.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) != SQLITE_OK)
      statement_ = nullptr;
  }
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool Ready() const { return statement_ != nullptr; }
  sqlite3_stmt* operator*() const { return statement_; }

  void Bind(int index, const std::string& text) {
    sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()),
                      SQLITE_TRANSIENT);
  }
  void Bind(int index, int64_t value) { sqlite3_bind_int64(statement_, index, value); }
  void Bind(int index, double value) { sqlite3_bind_double(statement_, index, value); }
  void BindNull(int index) { sqlite3_bind_null(statement_, index); }

  std::string Text(int column) const {
    const unsigned char* text = sqlite3_column_text(statement_, column);
    return text == nullptr ? std::string()
                           : std::string(reinterpret_cast<const char*>(text),
                                         sqlite3_column_bytes(statement_, column));
  }

 private:
  sqlite3_stmt* statement_ = nullptr;
};

std::string Folder(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Makes `folder` and every missing folder above it, for the owner alone.
bool MakeFolders(const std::string& folder, std::string* error) {
  struct stat status;
  if (stat(folder.c_str(), &status) == 0) return true;
  const std::string parent = Folder(folder);
  if (parent != folder && !MakeFolders(parent, error)) return false;
  if (mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST) return true;
  *error = Filled(Translated("cannot create the folder {folder}: {reason}"),
                  {{"folder", folder}, {"reason", std::strerror(errno)}});
  return false;
}

// Why a reader cannot open the WAL beside `path`: its -wal or -shm file is
// missing in a folder this user may not write (SQLite would make it), or
// cannot be read. Empty when neither.
std::string WalFilesProblem(const std::string& path) {
  for (const char* suffix : {"-wal", "-shm"}) {
    const std::string file = path + suffix;
    if (access(file.c_str(), F_OK) != 0) {
      if (access(Folder(path).c_str(), W_OK) == 0) continue;
      return Filled(Translated("cannot be read: its {file} is missing, and only a user who may "
                               "write {folder} can make it (a check-all --record run leaves "
                               "it there)"),
                    {{"file", file}, {"folder", Folder(path)}});
    }
    if (access(file.c_str(), R_OK) != 0)
      return Filled(Translated("cannot be read: {file}: {reason} (a reader needs the -wal and "
                               "-shm files as well as the history)"),
                    {{"file", file}, {"reason", std::strerror(errno)}});
  }
  return "";
}

// Puts the readings from (*readings)[first] on in the order of their
// rowids, `rows`, which are sorted with them: nothing to do unless the
// clock went back or two checks fell in one second.
void InRowOrder(std::vector<int64_t>* rows, std::vector<Reading>* readings, size_t first) {
  if (std::is_sorted(rows->begin(), rows->end())) return;
  std::vector<std::pair<int64_t, Reading>> byRow;
  for (size_t i = 0; i < rows->size(); ++i)
    byRow.push_back({(*rows)[i], std::move((*readings)[first + i])});
  std::sort(byRow.begin(), byRow.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  for (size_t i = 0; i < byRow.size(); ++i) {
    (*rows)[i] = byRow[i].first;
    (*readings)[first + i] = std::move(byRow[i].second);
  }
}

// Creates the database file, when missing, for its owner alone: SQLite
// would make it with the umask's mode, and its -wal and -shm files take
// the database file's mode. An existing file is opened, never truncated.
bool CreatePrivateFile(const std::string& path, std::string* error) {
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    *error = Filled(Translated("cannot open the history {file}: {reason}"),
                    {{"file", path}, {"reason", std::strerror(errno)}});
    return false;
  }
  close(fd);
  return true;
}

}  // namespace

std::string DefaultHistoryPath() {
  const char* data = std::getenv("XDG_DATA_HOME");
  std::string folder;
  if (data != nullptr && data[0] == '/') {
    folder = data;
  } else {
    const char* home = std::getenv("HOME");
    folder = std::string(home != nullptr ? home : "") + "/.local/share";
  }
  return folder + "/vorn/history.sqlite3";
}

HistoryStore::~HistoryStore() { sqlite3_close_v2(db_); }

bool HistoryStore::Fail(const char* what, std::string* error) const {
  // Damage may show only at the page that a statement reads: say so, in the
  // same words, wherever it shows.
  const int code = sqlite3_errcode(db_) & 0xFF;
  const char* said = code == SQLITE_CORRUPT || code == SQLITE_NOTADB
                         ? N_("not an SQLite database, or a damaged one; it is left as it is")
                         : what;
  *error = path_ + ": " + Translated(said) + " (" + sqlite3_errmsg(db_) + ")";
  return false;
}

bool HistoryStore::Execute(const char* sql, std::string* error) {
  if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK) return true;
  return Fail(N_("the history database cannot be used; it is left as it is"), error);
}

bool HistoryStore::ReadSchema(int64_t* applicationId, int64_t* version,
                              int64_t* objects, std::string* error) {
  // The first read of the file: SQLite says here when it is not a database.
  Statement query(db_,
                  "SELECT (SELECT application_id FROM pragma_application_id),"
                  " (SELECT user_version FROM pragma_user_version),"
                  " (SELECT count(*) FROM sqlite_schema)");
  if (!query.Ready() || sqlite3_step(*query) != SQLITE_ROW)
    return Fail(N_("the history cannot be read"), error);
  *applicationId = sqlite3_column_int64(*query, 0);
  *version = sqlite3_column_int64(*query, 1);
  *objects = sqlite3_column_int64(*query, 2);
  return true;
}

bool HistoryStore::CheckSchema(bool reading, std::string* error) {
  int64_t applicationId = 0, version = 0, objects = 0;
  if (!ReadSchema(&applicationId, &version, &objects, error)) {
    const int code = sqlite3_errcode(db_) & 0xFF;
    const std::string wal = code == SQLITE_CANTOPEN || code == SQLITE_READONLY
                                ? WalFilesProblem(path_)
                                : "";
    if (reading && !wal.empty()) *error = path_ + ": " + wal;
    return false;
  }
  const bool empty = applicationId == 0 && version == 0 && objects == 0;
  // A writer makes the schema of an empty file; a reader finds no checks.
  empty_ = reading && empty;
  // A vorn history has schema version 1 or later: version 0 with tables is
  // no history this vorn made.
  if (!empty && (applicationId != kApplicationId || version == 0)) {
    *error = Filled(Translated("{file}: an SQLite database of another program, not a vorn "
                               "history; it is left as it is"),
                    {{"file", path_}});
    return false;
  }
  if (version > kSchemaVersion) {
    *error = Filled(Translated("{file}: the history has schema version {version}, newer than "
                               "this vorn knows ({known}); it is left as it is: use a newer "
                               "vorn"),
                    {{"file", path_},
                     {"version", std::to_string(version)},
                     {"known", std::to_string(kSchemaVersion)}});
    return false;
  }
  return true;
}

bool HistoryStore::UseWal(std::string* error) {
  // WAL: readers never wait for a writer, and a writer killed half-way
  // leaves its transaction out and the file whole. SQLite answers with the
  // mode it is in: where it cannot have WAL (a file system without the
  // shared memory of its index), it stays in its old one.
  Statement mode(db_, "PRAGMA journal_mode=WAL");
  if (!mode.Ready() || sqlite3_step(*mode) != SQLITE_ROW)
    return Fail(N_("the history database cannot be used; it is left as it is"), error);
  const std::string got = mode.Text(0);
  if (got != "wal") {
    *error = Filled(Translated("{file}: SQLite cannot keep the history in WAL mode on this "
                               "file system (its journal mode stays '{mode}'), and without "
                               "it readers would wait for writers; it is left as it is: keep "
                               "the history on a local file system (--history PATH)"),
                    {{"file", path_}, {"mode", got}});
    return false;
  }
  // The -wal and -shm files stay when the last writer closes (the WAL
  // emptied), so that a reader who may not write the folder finds them.
  int persist = 1;
  sqlite3_file_control(db_, "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
  return Execute("PRAGMA journal_size_limit=0", error);
}

bool HistoryStore::Open(const std::string& path, std::string* error) {
  path_ = path;
  if (!MakeFolders(Folder(path), error) || !CreatePrivateFile(path, error))
    return false;
  // One thread uses the connection: no mutex on every call.
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                      nullptr) != SQLITE_OK)
    return Fail(N_("cannot open the history database"), error);
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, kBusyMilliseconds);
  // Pages are read with read(2), not mapped: an I/O error is an error
  // code, never a SIGBUS.
  return CheckSchema(false, error) && UseWal(error) && Migrate(error);
}

bool HistoryStore::OpenToRead(const std::string& path, std::string* error) {
  path_ = path;
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                      nullptr) != SQLITE_OK)
    return Fail(N_("cannot open the history database"), error);
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, kReaderBusyMilliseconds);
  return CheckSchema(true, error);
}

bool HistoryStore::Migrate(std::string* error) {
  // Another run may be migrating at the same time: read the version again
  // inside the write transaction.
  if (!Execute("BEGIN IMMEDIATE", error)) return false;
  int64_t applicationId = 0, version = 0, objects = 0;
  bool ok = ReadSchema(&applicationId, &version, &objects, error);
  if (ok && version > kSchemaVersion) {
    *error = Filled(Translated("{file}: the history was made newer than this vorn while it "
                               "opened it"),
                    {{"file", path_}});
    ok = false;
  }
  for (int64_t step = version; ok && step < kSchemaVersion; ++step)
    ok = Execute(kMigrations[step], error);
  if (ok && version < kSchemaVersion) {
    const std::string stamp =
        "PRAGMA application_id=" + std::to_string(kApplicationId) +
        "; PRAGMA user_version=" + std::to_string(kSchemaVersion);
    ok = Execute(stamp.c_str(), error);
  }
  if (!ok) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
  }
  return Execute("COMMIT", error);
}

bool HistoryStore::Append(const std::vector<CheckRecord>& records, std::string* error) {
  if (!Execute("BEGIN IMMEDIATE", error)) return false;
  Statement insert(db_,
                   "INSERT INTO checks (login, checked_at, ok, error_code, error,"
                   " balance, overdraft, tariff, tariff_days, tariff_days_left)"
                   " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
  bool ok = insert.Ready();
  for (size_t i = 0; ok && i < records.size(); ++i) {
    const CheckRecord& r = records[i];
    sqlite3_reset(*insert);
    sqlite3_clear_bindings(*insert);
    insert.Bind(1, r.login);
    insert.Bind(2, r.time);
    insert.Bind(3, static_cast<int64_t>(r.ok));
    if (r.ok) {
      insert.Bind(6, r.balance);
      insert.Bind(7, r.overdraft);
      insert.Bind(8, r.tariff);
      insert.Bind(9, r.tariffDays);
      insert.Bind(10, r.tariffDaysLeft);
    } else {
      if (r.hasErrorCode) insert.Bind(4, r.errorCode);
      insert.Bind(5, r.error);
    }
    ok = sqlite3_step(*insert) == SQLITE_DONE;
  }
  if (!ok) {
    Fail(N_("the checks could not be recorded"), error);
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
  }
  return Execute("COMMIT", error);
}

bool HistoryStore::Logins(std::vector<std::string>* logins, std::string* error) {
  if (empty_) return true;
  // One index seek a login, not a scan of every check.
  Statement query(db_,
                  "WITH RECURSIVE next(login) AS ("
                  " SELECT min(login) FROM checks"
                  " UNION ALL"
                  " SELECT (SELECT min(login) FROM checks WHERE login > next.login)"
                  " FROM next WHERE next.login IS NOT NULL)"
                  " SELECT login FROM next WHERE login IS NOT NULL");
  if (!query.Ready()) return Fail(N_("the history cannot be read"), error);
  int step;
  while ((step = sqlite3_step(*query)) == SQLITE_ROW) logins->push_back(query.Text(0));
  return step == SQLITE_DONE || Fail(N_("the history cannot be read"), error);
}

bool HistoryStore::Readings(const std::string& login, int64_t since, bool tariff,
                            std::vector<Reading>* readings, std::string* error) {
  if (empty_) return true;
  // The index alone answers, in time order; its entries hold the rowid, by
  // which the readings are then put in the order recorded (cheaper here
  // than in SQLite's sorter, since they mostly are). The one tariff shown
  // is read from its row.
  Statement recent(db_,
                   "SELECT checked_at, balance, overdraft, rowid FROM checks"
                   " WHERE login = ?1 AND checked_at >= ?2 AND ok = 1 ORDER BY checked_at");
  Statement last(db_,
                 "SELECT checked_at, balance, overdraft, rowid FROM checks"
                 " WHERE login = ?1 AND checked_at < ?2 AND ok = 1 ORDER BY rowid DESC LIMIT 1");
  if (!recent.Ready() || !last.Ready()) return Fail(N_("the history cannot be read"), error);
  const size_t first = readings->size();
  std::vector<int64_t> rows;
  for (Statement* query : {&recent, &last}) {
    query->Bind(1, login);
    query->Bind(2, since);
    int step;
    while ((step = sqlite3_step(**query)) == SQLITE_ROW) {
      readings->push_back(Reading{sqlite3_column_int64(**query, 0),
                                  sqlite3_column_double(**query, 1),
                                  sqlite3_column_double(**query, 2), ""});
      rows.push_back(sqlite3_column_int64(**query, 3));
    }
    if (step != SQLITE_DONE) return Fail(N_("the history cannot be read"), error);
    if (!rows.empty()) break;
  }
  InRowOrder(&rows, readings, first);
  if (!tariff || rows.empty()) return true;
  Statement row(db_, "SELECT tariff FROM checks WHERE rowid = ?1");
  if (!row.Ready()) return Fail(N_("the history cannot be read"), error);
  row.Bind(1, rows.back());
  const int step = sqlite3_step(*row);
  if (step == SQLITE_ROW) readings->back().tariff = row.Text(0);
  return step == SQLITE_ROW || Fail(N_("the history cannot be read"), error);
}

}  // namespace history
}  // namespace host
