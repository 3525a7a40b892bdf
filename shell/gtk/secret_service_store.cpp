/*
 * Stores, reads and deletes credentials through libsecret's synchronous binary password calls.
 * Each item is keyed by service and account attributes under one schema. Each method copies its
 * string_view arguments into std::strings so the variadic attribute list gets NUL-terminated C
 * strings. Any GError becomes a failed Result carrying the error's message.
 */
#include "shell/gtk/secret_service_store.hpp"

#include <libsecret/secret.h>

#include "shell/gtk/glib_ptr.hpp"

namespace tarvenol::gtk {
namespace {

// The entry with a null name ends the attribute list. All three calls use this schema, so an item
// is found only by the same service and account pair it was stored under.
const SecretSchema credential_schema = {
    "com.tarvenol.dev.Credential",
    SECRET_SCHEMA_NONE,
    {
        {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
        {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
        {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
    },
};

using SecretValuePtr = GlibPtr<SecretValue, secret_value_unref>;

std::string error_text(GError* raw_error, const char* fallback) {
    // Takes ownership of the error, so it is freed on return; with no error the fallback text is
    // used.
    GErrorPtr error(raw_error);
    return error ? error->message : fallback;
}

}  // namespace

// The binary forms of the libsecret calls carry a length, so a secret holding a NUL byte keeps
// every byte instead of ending at the first NUL.

Result<std::optional<std::string>> SecretServiceStore::read_secret(std::string_view service, std::string_view account) {
    const std::string service_text(service), account_text(account);
    GError* error = nullptr;
    SecretValuePtr value(secret_password_lookup_binary_sync(&credential_schema, nullptr, &error, "service",
                                                            service_text.c_str(), "account", account_text.c_str(),
                                                            nullptr));
    if (error) return fail(error_text(error, ""));
    // No error and no value means no item matches, which is an empty optional rather than a
    // failure.
    if (!value) return std::optional<std::string>();
    gsize length = 0;
    const gchar* bytes = secret_value_get(value.get(), &length);
    return std::optional<std::string>(std::string(bytes, length));
}

Result<> SecretServiceStore::store_secret(std::string_view service, std::string_view account, std::string_view secret) {
    const std::string service_text(service), account_text(account);
    // The keyring's display label, e.g. service "api" and account "main" give "api (main)".
    const std::string label = service_text + " (" + account_text + ")";
    // An empty view may hold a null data pointer, so a literal "" stands in with length 0.
    SecretValuePtr value(secret_value_new(secret.empty() ? "" : secret.data(), static_cast<gssize>(secret.size()), "text/plain"));
    GError* error = nullptr;
    if (!secret_password_store_binary_sync(&credential_schema, SECRET_COLLECTION_DEFAULT, label.c_str(), value.get(),
                                           nullptr, &error, "service", service_text.c_str(), "account",
                                           account_text.c_str(), nullptr))
        return fail(error_text(error, "the secret service did not store the secret"));
    return {};
}

Result<> SecretServiceStore::delete_secret(std::string_view service, std::string_view account) {
    const std::string service_text(service), account_text(account);
    GError* error = nullptr;
    // FALSE without an error only means there was nothing to delete.
    secret_password_clear_sync(&credential_schema, nullptr, &error, "service", service_text.c_str(), "account",
                               account_text.c_str(), nullptr);
    if (error) return fail(error_text(error, ""));
    return {};
}

}  // namespace tarvenol::gtk
