#pragma once
// The page's sign-in token: one secret in the credential store, with the older auth_token file in
// the data directory still honoured when the store holds none. The program never writes that file.
#include <filesystem>
#include <optional>
#include <string>

#include "shell/platform_services.hpp"
#include "support/data_directory.hpp"
#include "support/result.hpp"

namespace tarvenol {

inline constexpr char auth_token_service[] = "com.tarvenol.dev.auth";
inline constexpr char auth_token_account[] = "access_token";
inline constexpr char auth_token_file_name[] = "auth_token";

// Creates the data directory on every call, also when the caller only reads or removes the file.
Result<std::filesystem::path> auth_token_file_path(const DataDirectory& directory);

// The credential store's token exactly as stored (an empty one included); otherwise the file's
// content untrimmed, unless it is only white space; otherwise none. Store failures fall through
// to the file silently.
Result<std::optional<std::string>> get_secure_auth_token(const DataDirectory& directory, CredentialStore& store);
// Stores the token as given, then removes the file. A store failure is reported and keeps the file.
Result<> set_secure_auth_token(const DataDirectory& directory, CredentialStore& store, const std::string& token);
// Deletes from the store (failures ignored) and removes the file.
Result<> delete_secure_auth_token(const DataDirectory& directory, CredentialStore& store);

}  // namespace tarvenol
