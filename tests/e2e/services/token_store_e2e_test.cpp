// The sign-in token commands against the real Secret Service of the test session (or, for the
// NoSecretService suite, a session without one), with the real application data directory.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "services/auth_token_store.hpp"
#include "shell/gtk/secret_service_store.hpp"
#include "support/data_directory.hpp"

namespace tarvenol {
namespace {

namespace fs = std::filesystem;

std::string session_variable(const char* name) {
    // A missing variable becomes an empty string, so the session checks compare plain strings.
    const char* value = std::getenv(name);
    return value ? value : "";
}

void write_file(const fs::path& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// What another program on the desktop reads from the keyring under the item's attributes.
std::string keyring_lookup() {
    // Asks secret-tool for the item with the same two attributes the store uses and returns its
    // output as is. When no item matches, the output is empty, which the delete test relies on.
    FILE* pipe = ::popen("secret-tool lookup service com.tarvenol.dev.auth account access_token", "r");
    std::string output;
    char buffer[256];
    // Copies the output in 256-byte chunks until fread returns 0 at the end of the stream.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    ::pclose(pipe);
    return output;
}

class TokenStore : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(session_variable("TARVENOL_SESSION_DIR").empty())
            << "run this test inside tests/e2e/session/run-in-session.sh";
        // Deleting first leaves each test with no stored token and no token file; directory and
        // store are members, so they are built before SetUp runs.
        ASSERT_TRUE(delete_secure_auth_token(directory, store));
        // The path comes from the same data directory the token functions use, so a file written
        // there is the one they read and remove.
        token_file = *auth_token_file_path(directory);
    }

    DataDirectory directory = DataDirectory::for_current_user();
    gtk::SecretServiceStore store;
    fs::path token_file;
};

class TokenStoreWithSecretService : public TokenStore {
protected:
    void SetUp() override {
        // Derived fixtures check the kind of session before the base SetUp, so a test in the wrong
        // session stops before touching the store.
        ASSERT_NE(session_variable("TARVENOL_SESSION_NO_KEYRING"), "1") << "needs a session with its keyring";
        TokenStore::SetUp();
    }
};

TEST_F(TokenStoreWithSecretService, RoundTripsEveryByteOfTheToken) {
    // The tokens cover a dotted three-part string, blanks and a line end, the empty string,
    // non-Latin text, an embedded NUL and 8,192 bytes. The NUL string is built with an explicit
    // length of 10 so it is not cut short at the NUL.
    const std::string tokens[] = {
        "eyJhbGciOiJIUzI1NiJ9.payload.signature",
        "  blanks around and a line end\n",
        "",
        "توکن ورود",
        std::string("nul\0inside", 10),
        std::string(8192, 'x'),
    };
    for (const auto& token : tokens) {
        SCOPED_TRACE(testing::PrintToString(token.substr(0, 40)));
        ASSERT_TRUE(set_secure_auth_token(directory, store, token));
        auto read = get_secure_auth_token(directory, store);
        ASSERT_TRUE(read) << read.error();
        ASSERT_TRUE(read->has_value()) << "an empty token must read back as \"\", not null";
        EXPECT_EQ(**read, token);
    }
    // After six round trips through the keyring, no token file has been created.
    EXPECT_FALSE(fs::exists(token_file));
}

TEST_F(TokenStoreWithSecretService, TheTokenLivesInTheKeyringUnderItsServiceAndAccount) {
    ASSERT_TRUE(set_secure_auth_token(directory, store, "token in the keyring"));
    EXPECT_EQ(keyring_lookup(), "token in the keyring");

    ASSERT_TRUE(delete_secure_auth_token(directory, store));
    // After deletion secret-tool finds nothing, and the store reads back as no token at all, which
    // differs from an empty one.
    EXPECT_EQ(keyring_lookup(), "");
    auto read = get_secure_auth_token(directory, store);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, std::nullopt);
}

TEST_F(TokenStoreWithSecretService, TheOldTokenFileIsReadWhenTheStoreIsEmptyAndRemovedOnStoreAndDelete) {
    write_file(token_file, "old-token\n");
    // With the keyring empty, the old file is read verbatim, trailing line end included.
    auto read = get_secure_auth_token(directory, store);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, "old-token\n");

    ASSERT_TRUE(set_secure_auth_token(directory, store, "new-token"));
    EXPECT_FALSE(fs::exists(token_file));
    EXPECT_EQ(*get_secure_auth_token(directory, store), "new-token");

    // The file is written again to show that the keyring value wins over it, and then that delete
    // removes both.
    write_file(token_file, "old-token");
    EXPECT_EQ(*get_secure_auth_token(directory, store), "new-token") << "the keyring comes first";
    ASSERT_TRUE(delete_secure_auth_token(directory, store));
    EXPECT_FALSE(fs::exists(token_file));
    EXPECT_EQ(*get_secure_auth_token(directory, store), std::nullopt);
}

class NoSecretService : public TokenStore {
protected:
    void SetUp() override {
        ASSERT_EQ(session_variable("TARVENOL_SESSION_NO_KEYRING"), "1")
            << "needs a session without a keyring: run-in-session.sh --no-keyring";
        TokenStore::SetUp();
    }
};

TEST_F(NoSecretService, StoringFailsWithTheServiceErrorAndWritesNothingInPlainText) {
    // The value is distinctive, so finding it in any file under the session directory can only
    // mean it was written there.
    const std::string token = "token-that-must-not-touch-the-disk-6d1f";
    auto stored = set_secure_auth_token(directory, store, token);
    ASSERT_FALSE(stored);
    EXPECT_EQ(stored.error(), "The name org.freedesktop.secrets was not provided by any .service files");

    EXPECT_FALSE(fs::exists(token_file));
    // Every regular file under the session directory is read in full and searched for the token.
    for (const auto& entry : fs::recursive_directory_iterator(session_variable("TARVENOL_SESSION_DIR"))) {
        if (!entry.is_regular_file()) continue;
        EXPECT_THAT(read_file(entry.path()), testing::Not(testing::HasSubstr(token))) << entry.path();
    }
}

TEST_F(NoSecretService, ReadingFallsBackToTheTokenFileAndDeletingStillRemovesIt) {
    // Without a Secret Service, reading still falls back to the file and delete still removes it,
    // and both report success.
    write_file(token_file, "file-token");
    auto read = get_secure_auth_token(directory, store);
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(*read, "file-token");

    ASSERT_TRUE(delete_secure_auth_token(directory, store));
    EXPECT_FALSE(fs::exists(token_file));
}

}  // namespace
}  // namespace tarvenol
