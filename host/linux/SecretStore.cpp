// Implementation of the secret-store seam for Linux: the Secret Service on
// the session bus, through libsecret, with a schema of vorn's own whose one
// attribute is the login, so that secret-tool finds the same entries.
//
// Nothing may wait for a person who is not there: no call asks to unlock
// (searches go without SECRET_SEARCH_UNLOCK, and a store first looks
// whether the default collection is locked), and each call runs under a
// GCancellable that a watchdog thread cancels after kSecretStoreSeconds,
// which also bounds a bus or a service that never answers. The secrets
// travel in a session that libsecret opens (SECRET_SERVICE_OPEN_SESSION),
// and libsecret keeps them in memory that it wipes (SecretValue).
#include "host/terminal/SecretStore.h"

#include <libsecret/secret.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "host/output/Translation.h"
#include "host/output/Wording.h"

namespace host {
namespace {

const SecretSchema kSchema = {
    "example.vorn.Password",
    SECRET_SCHEMA_NONE,
    {{"login", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
    0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

constexpr char kLocked[] =
    N_("its keyring is locked, and vorn asks nobody to unlock it; unlock it first "
       "(log in to the desktop, or gnome-keyring-daemon --unlock)");

// Cancels the calls of one store operation once kSecretStoreSeconds have
// passed, unless the operation ended before.
class Watchdog {
 public:
  Watchdog() : cancellable_(g_cancellable_new()), thread_([this] { Watch(); }) {}
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    ended_.notify_one();
    thread_.join();
    g_object_unref(cancellable_);
  }
  GCancellable* cancellable() { return cancellable_; }
  bool Expired() const { return g_cancellable_is_cancelled(cancellable_); }

 private:
  void Watch() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!ended_.wait_for(lock, std::chrono::seconds(kSecretStoreSeconds),
                         [this] { return done_; }))
      g_cancellable_cancel(cancellable_);
  }

  GCancellable* cancellable_;
  std::mutex mutex_;
  std::condition_variable ended_;
  bool done_ = false;
  std::thread thread_;
};

// The reason of a failed call: the time-out, or GLib's message without the
// D-Bus error's name.
std::string Reason(const Watchdog& watchdog, GError* error) {
  std::string reason;
  if (watchdog.Expired()) {
    reason = CountText(kSecretStoreSeconds, "no answer within {count} second",
                       "no answer within {count} seconds");
  } else if (error != nullptr) {
    g_dbus_error_strip_remote_error(error);
    reason = error->message;
  } else {
    reason = Translated("it failed without saying why");
  }
  if (error != nullptr) g_error_free(error);
  return reason;
}

// The items of the schema with `login` (all of them when null), without
// unlocking any; null with *reason when the search failed.
GList* Search(SecretService* service, const char* login, SecretSearchFlags flags,
              Watchdog& watchdog, std::string* reason) {
  GHashTable* attributes = login != nullptr
                               ? secret_attributes_build(&kSchema, "login", login, nullptr)
                               : secret_attributes_build(&kSchema, nullptr);
  GError* error = nullptr;
  GList* items = secret_service_search_sync(service, &kSchema, attributes, flags,
                                            watchdog.cancellable(), &error);
  g_hash_table_unref(attributes);
  if (error != nullptr || watchdog.Expired()) {
    *reason = Reason(watchdog, error);
    g_list_free_full(items, g_object_unref);
    return nullptr;
  }
  return items;
}

bool AnyLocked(GList* items) {
  for (GList* i = items; i != nullptr; i = i->next) {
    if (secret_item_get_locked(SECRET_ITEM(i->data))) return true;
  }
  return false;
}

// Whether the default collection, where the passwords are stored, is
// locked; *reason is set when that cannot be told, and *none when there is
// no default collection.
bool DefaultLocked(SecretService* service, Watchdog& watchdog, std::string* reason,
                   bool* none = nullptr) {
  GError* error = nullptr;
  SecretCollection* collection = secret_collection_for_alias_sync(
      service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE,
      watchdog.cancellable(), &error);
  if (error != nullptr || watchdog.Expired()) {
    *reason = Reason(watchdog, error);
    if (collection != nullptr) g_object_unref(collection);
    return false;
  }
  if (none != nullptr) *none = collection == nullptr;
  const bool locked = collection != nullptr && secret_collection_get_locked(collection);
  if (collection != nullptr) g_object_unref(collection);
  return locked;
}

// The reason of a search that failed, or found locked items, or found none
// in a locked default collection, whose items a search may not see (the
// schema's name is not matched there); empty when the items are all there
// is.
std::string Unseen(SecretService* service, GList* items, Watchdog& watchdog) {
  if (AnyLocked(items)) return Translated(kLocked);
  std::string reason;
  if (items == nullptr && DefaultLocked(service, watchdog, &reason)) return Translated(kLocked);
  return reason;
}

// A failure of the store, which the message names.
std::string Failure(const std::string& reason) {
  return std::string(Translated(kSecretStoreName)) + ": " + reason;
}

}  // namespace

struct SecretStore::Connection {
  SecretService* service = nullptr;
};

const char kSecretStoreName[] = N_("the Secret Service");
const char kSecretStoreHelp[] =
    N_("Stored passwords are in the Secret Service (the desktop's keyring), under the schema "
       "example.vorn.Password, the login in its attribute \"login\":\n"
       "  secret-tool lookup xdg:schema example.vorn.Password login LOGIN");

SecretStore::SecretStore() {}

SecretStore::~SecretStore() {
  if (connection_ != nullptr && connection_->service != nullptr)
    g_object_unref(connection_->service);
  delete connection_;
}

// Connects on the first call; false with *error (kept for the later calls)
// when the store could not be reached before.
bool SecretStore::Failed(std::string* error) {
  if (failure_.empty() && connection_ == nullptr) {
    Watchdog watchdog;
    GError* gerror = nullptr;
    SecretService* service = secret_service_get_sync(
        SECRET_SERVICE_OPEN_SESSION, watchdog.cancellable(), &gerror);
    if (service == nullptr || gerror != nullptr || watchdog.Expired()) {
      failure_ = Filled(Translated("cannot reach {store}: {reason}"),
                        {{"store", Translated(kSecretStoreName)},
                         {"reason", Reason(watchdog, gerror)}});
      if (service != nullptr) g_object_unref(service);
    } else {
      connection_ = new Connection{service};
    }
  }
  if (failure_.empty()) return false;
  *error = failure_;
  return true;
}

SecretStore::Found SecretStore::Look(const std::string& login, Secret* password,
                                     std::string* error) {
  if (Failed(error)) return Found::kFailed;
  Watchdog watchdog;
  std::string reason;
  GList* items = Search(connection_->service, login.c_str(),
                        SECRET_SEARCH_LOAD_SECRETS, watchdog, &reason);
  if (reason.empty()) reason = Unseen(connection_->service, items, watchdog);
  if (!reason.empty()) failure_ = Failure(reason);
  Found found = Found::kNo;
  if (failure_.empty() && items != nullptr) {
    SecretValue* value = secret_item_get_secret(SECRET_ITEM(items->data));
    if (value == nullptr) {
      failure_ = Failure(Filled(Translated("the password of {login} could not be read"),
                                {{"login", login}}));
    } else {
      gsize size = 0;
      const gchar* bytes = secret_value_get(value, &size);
      password->assign(bytes, size);
      secret_value_unref(value);
      found = Found::kYes;
    }
  }
  g_list_free_full(items, g_object_unref);
  if (!failure_.empty()) {
    *error = failure_;
    return Found::kFailed;
  }
  return found;
}

bool SecretStore::Store(const std::string& login, const Secret& password,
                        std::string* error) {
  if (Failed(error)) return false;
  Watchdog watchdog;
  std::string reason;
  bool none = false;
  // Storing into a locked collection would ask to unlock it.
  if (DefaultLocked(connection_->service, watchdog, &reason, &none)) reason = Translated(kLocked);
  if (reason.empty() && none)
    reason = Translated("it has no default keyring to store into; make one first (log in to "
                        "the desktop, or gnome-keyring-daemon --unlock, which makes the login "
                        "keyring)");
  if (!reason.empty()) {
    failure_ = Failure(reason);
    *error = failure_;
    return false;
  }
  GError* gerror = nullptr;
  GHashTable* attributes =
      secret_attributes_build(&kSchema, "login", login.c_str(), nullptr);
  SecretValue* value = secret_value_new(password.data(),
                                        static_cast<gssize>(password.size()),
                                        "text/plain");
  const std::string label = "vorn: " + login;
  const bool stored = secret_service_store_sync(
      connection_->service, &kSchema, attributes, SECRET_COLLECTION_DEFAULT,
      label.c_str(), value, watchdog.cancellable(), &gerror);
  secret_value_unref(value);
  g_hash_table_unref(attributes);
  if (stored && gerror == nullptr && !watchdog.Expired()) return true;
  failure_ = Failure(Reason(watchdog, gerror));
  *error = failure_;
  return false;
}

bool SecretStore::Delete(const std::string& login, bool* found,
                         std::string* error) {
  *found = false;
  if (Failed(error)) return false;
  Watchdog watchdog;
  std::string reason;
  GList* items = Search(connection_->service, login.c_str(), SECRET_SEARCH_ALL,
                        watchdog, &reason);
  if (reason.empty()) reason = Unseen(connection_->service, items, watchdog);
  for (GList* i = items; reason.empty() && i != nullptr; i = i->next) {
    GError* gerror = nullptr;
    if (!secret_item_delete_sync(SECRET_ITEM(i->data), watchdog.cancellable(),
                                 &gerror) ||
        watchdog.Expired())
      reason = Reason(watchdog, gerror);
    else
      *found = true;
  }
  g_list_free_full(items, g_object_unref);
  if (reason.empty()) return true;
  failure_ = Failure(reason);
  *error = failure_;
  return false;
}

bool SecretStore::Logins(std::vector<std::string>* logins, std::string* error) {
  logins->clear();
  if (Failed(error)) return false;
  Watchdog watchdog;
  std::string reason;
  GList* items = Search(connection_->service, nullptr, SECRET_SEARCH_ALL,
                        watchdog, &reason);
  if (reason.empty()) reason = Unseen(connection_->service, items, watchdog);
  for (GList* i = items; reason.empty() && i != nullptr; i = i->next) {
    GHashTable* attributes = secret_item_get_attributes(SECRET_ITEM(i->data));
    const auto* login = static_cast<const char*>(g_hash_table_lookup(attributes, "login"));
    if (login != nullptr) logins->push_back(login);
    g_hash_table_unref(attributes);
  }
  g_list_free_full(items, g_object_unref);
  if (!reason.empty()) {
    failure_ = Failure(reason);
    *error = failure_;
    return false;
  }
  std::sort(logins->begin(), logins->end());
  logins->erase(std::unique(logins->begin(), logins->end()), logins->end());
  return true;
}

}  // namespace host
