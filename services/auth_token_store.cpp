/*
 * Reads, sets and deletes the sign-in token. Reads try the credential store first and fall back to
 * the auth_token file in the data directory. Setting the token writes the store and then removes
 * the file, and deleting clears both.
 */
#include "services/auth_token_store.hpp"

#include "support/data_file.hpp"

namespace tarvenol {
namespace {

// Code points with the Unicode White_Space property.
bool is_white_space(char32_t c) {
    // Covers the tab through carriage-return controls (0x09 to 0x0D), the space, NEL and no-break
    // space, plus the wider spaces and the line and paragraph separators.
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

// `text` is known to be valid UTF-8 (the file reader refuses anything else).
bool is_blank(std::string_view text) {
    const auto* byte = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = byte + text.size();
    while (byte < end) {
        // The lead byte gives the sequence length: below 0x80 one byte, below 0xE0 two, below 0xF0
        // three, otherwise four.
        const int length = *byte < 0x80 ? 1 : *byte < 0xE0 ? 2 : *byte < 0xF0 ? 3 : 4;
        // The mask keeps the lead byte's payload bits. For example, U+3000 (E3 80 80) starts at
        // 0xE3 & 0x0F = 3, then becomes 0xC0, then 0x3000.
        char32_t code = length == 1 ? *byte : *byte & (0x7F >> length);
        for (int i = 1; i < length; ++i) code = (code << 6) | (byte[i] & 0x3F);
        if (!is_white_space(code)) return false;
        byte += length;
    }
    return true;
}

}  // namespace

Result<std::filesystem::path> auth_token_file_path(const DataDirectory& directory) {
    return directory.resolve(auth_token_file_name);
}

Result<std::optional<std::string>> get_secure_auth_token(const DataDirectory& directory, CredentialStore& store) {
    // A store error or an empty slot both fall through to the file, and a stored token is returned
    // even when it is empty.
    if (auto secret = store.read_secret(auth_token_service, auth_token_account); secret && *secret) return *secret;

    auto path = auth_token_file_path(directory);
    if (!path) return fail(path.error());
    auto content = read_text_file(*path);
    if (!content) return fail(content.error());
    // An empty file is blank too, since the loop in is_blank never runs.
    if (!*content || is_blank(**content)) return std::optional<std::string>{};
    return *content;
}

Result<> set_secure_auth_token(const DataDirectory& directory, CredentialStore& store, const std::string& token) {
    auto path = auth_token_file_path(directory);
    if (!path) return fail(path.error());
    // The store is written before the file is removed, so a failed store leaves the older file in
    // place.
    if (auto stored = store.store_secret(auth_token_service, auth_token_account, token); !stored) return stored;
    return remove_file_if_present(*path);
}

Result<> delete_secure_auth_token(const DataDirectory& directory, CredentialStore& store) {
    // Nothing to delete and a store that cannot be reached look the same to the page: the token is gone.
    (void)store.delete_secret(auth_token_service, auth_token_account);
    auto path = auth_token_file_path(directory);
    if (!path) return fail(path.error());
    return remove_file_if_present(*path);
}

}  // namespace tarvenol
