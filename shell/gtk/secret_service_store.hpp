#pragma once
// The credential store on the freedesktop Secret Service (libsecret): one item per service and
// account in the user's default keyring. There is deliberately no fallback: without a running
// secret service every store fails with the service's error text.
#include "shell/platform_services.hpp"

namespace tarvenol::gtk {

class SecretServiceStore final : public CredentialStore {
public:
    // Each call talks to the service synchronously and keeps nothing between calls.
    Result<std::optional<std::string>> read_secret(std::string_view service, std::string_view account) override;
    Result<> store_secret(std::string_view service, std::string_view account, std::string_view secret) override;
    Result<> delete_secret(std::string_view service, std::string_view account) override;
};

}  // namespace tarvenol::gtk
