/*
 * Reads, writes and deletes secrets through libsecret's blocking calls, finding each by its
 * service and account attributes under one shared schema. The three operations copy their views
 * into terminated strings, make the call, then take over any GError so that it is freed on return.
 * A failure becomes text naming the action, service and account; reading or removing a missing
 * secret counts as success.
 */
#include "Platform/LibsecretStore.hpp"

#include <libsecret/secret.h>

#include <memory>
#include <string>

namespace platform {

namespace {

const SecretSchema* schema() {
  // The generic schema, not matched by name, so items made by other tools
  // with the same attributes are found too.
  static const SecretSchema generic = {
      "org.freedesktop.Secret.Generic",
      SECRET_SCHEMA_DONT_MATCH_NAME,
      {
          {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
          {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
          {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
      },
  };
  return &generic;
}

struct ErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;

struct ValueUnref {
  void operator()(SecretValue* value) const { secret_value_unref(value); }
};
using ValuePtr = std::unique_ptr<SecretValue, ValueUnref>;

// The secret itself is not part of the text. Without a message from libsecret it reads, for
// example: cannot read the secret of service "a", account "b": unknown failure.
std::string describe(std::string_view action, std::string_view service, std::string_view account,
                     const GError* error) {
  std::string text(action);
  text += " the secret of service \"" + std::string(service) + "\", account \"" +
          std::string(account) + "\": ";
  text += error != nullptr && error->message != nullptr ? error->message : "unknown failure";
  return text;
}

}  // namespace

base::Result<std::optional<std::string>> LibsecretStore::get(std::string_view service,
                                                             std::string_view account) {
  using R = base::Result<std::optional<std::string>>;
  // libsecret takes C strings and a string_view need not end in a null character, hence the
  // copies.
  const std::string serviceText(service);
  const std::string accountText(account);
  GError* raw = nullptr;
  ValuePtr value(secret_password_lookup_binary_sync(schema(), nullptr, &raw, "service",
                                                    serviceText.c_str(), "account",
                                                    accountText.c_str(), nullptr));
  // Wrapped only after the call, which writes the error through the raw pointer; unique_ptr skips
  // its deleter for null, so g_error_free runs only on a real error.
  ErrorPtr error(raw);
  if (error) return R::failure(describe("cannot read", service, account, error.get()));
  // No value and no error means no such item: an empty optional, distinct from a stored empty
  // secret.
  if (!value) return R(std::optional<std::string>());
  gsize length = 0;
  // The bytes belong to the value, so they are copied out with their length, which keeps embedded
  // zeros.
  const gchar* bytes = secret_value_get(value.get(), &length);
  return R(std::optional<std::string>(std::string(bytes, length)));
}

base::Status LibsecretStore::set(std::string_view service, std::string_view account,
                                 std::string_view secret) {
  const std::string serviceText(service);
  const std::string accountText(account);
  const std::string label = serviceText + " " + accountText;
  ValuePtr value(secret_value_new(secret.data(), static_cast<gssize>(secret.size()),
                                  "application/octet-stream"));
  GError* raw = nullptr;
  // An item that already has the same attributes is updated; the label is for display and plays no
  // part in lookups.
  const gboolean stored = secret_password_store_binary_sync(
      schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value.get(), nullptr, &raw, "service",
      serviceText.c_str(), "account", accountText.c_str(), nullptr);
  ErrorPtr error(raw);
  if (!stored || error) {
    return base::Status::failure(describe("cannot store", service, account, error.get()));
  }
  return base::success();
}

base::Status LibsecretStore::remove(std::string_view service, std::string_view account) {
  const std::string serviceText(service);
  const std::string accountText(account);
  GError* raw = nullptr;
  // FALSE without an error means there was nothing to remove.
  secret_password_clear_sync(schema(), nullptr, &raw, "service", serviceText.c_str(), "account",
                             accountText.c_str(), nullptr);
  ErrorPtr error(raw);
  if (error) return base::Status::failure(describe("cannot remove", service, account, error.get()));
  return base::success();
}

}  // namespace platform
