/*
 * Checks how the auth token is read, stored and deleted across a credential store and a token file
 * in the data directory. Reads ask the store first and fall back to the file only when the store
 * has nothing or fails. Storing writes the store and then removes the file, and deleting clears
 * both but reports only file faults. The fixture gives each test a fresh temporary directory, a
 * data directory inside it that does not exist yet, and an in-memory store whose failures can be
 * switched on and off.
 */
#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "services/auth_token_store.hpp"
#include "shell/headless/recording_services.hpp"
#include "support/data_file.hpp"
#include "test_directory.hpp"

namespace tarvenol {
namespace {

namespace fs = std::filesystem;

// What a read gives back: the token, "null", or "error: <text>".
std::string shown(const Result<std::optional<std::string>>& read) {
    // A failed read becomes its error text with a prefix, so error and success cases compare
    // against one string column.
    if (!read) return "error: " + read.error();
    // An absent token shows as "null", while an empty token stays the empty string, which is how
    // the cases tell none from empty.
    return read->value_or("null");
}
std::string shown(const Result<>& done) { return done ? "ok" : "error: " + done.error(); }

class AuthTokenStoreTest : public ::testing::Test {
protected:
    fs::path token_file() const { return m_root.path() / "data" / auth_token_file_name; }
    // Creates the data directory first because nothing may have made it yet. Binary mode keeps
    // bytes such as line ends exactly as given.
    void write_token_file(const std::string& content) {
        fs::create_directories(token_file().parent_path());
        std::ofstream(token_file(), std::ios::binary) << content;
    }
    std::optional<std::string> stored() const { return m_store.secret(auth_token_service, auth_token_account); }
    // ASSERT_TRUE inside a void helper ends only this helper, not the calling test.
    void store(const std::string& secret) { ASSERT_TRUE(m_store.store_secret(auth_token_service, auth_token_account, secret)); }

    TestDirectory m_root;
    // Points at a subdirectory that does not exist yet, so tests can see whether an operation
    // creates it.
    DataDirectory m_data{m_root.path() / "data"};
    InMemoryCredentialStore m_store;
};

TEST_F(AuthTokenStoreTest, ReadsTheStoreFirstThenTheFile) {
    struct Case {
        const char* name;
        std::optional<std::string> secret;
        std::optional<std::string> file;
        std::string expected;
    };
    // The file side is only reached when the store holds nothing, so an unreadable file next to a
    // stored token never produces an error.
    const Case cases[] = {
        {"nothing anywhere", std::nullopt, std::nullopt, "null"},
        {"stored token kept exactly", " tok \n", std::nullopt, " tok \n"},
        {"empty stored token is not none", "", "file", ""},
        {"store wins and the file is not read", "from store", "\xff", "from store"},
        {"file of Unicode white space only", std::nullopt, " \t\r\n\u00a0\u3000\u2028", "null"},
        {"file token keeps its line end", std::nullopt, "tok\n", "tok\n"},
        {"file token keeps surrounding blanks", std::nullopt, "\u00a0tok ", "\u00a0tok "},
        {"file not UTF-8", std::nullopt, "tok\xff", "error: stream did not contain valid UTF-8"},
    };
    for (const Case& c : cases) {
        // Each case gets its own directory and store so no state carries over, and here the data
        // directory is the temporary root itself.
        TestDirectory root;
        DataDirectory data(root.path());
        InMemoryCredentialStore store;
        // Only a present secret is stored, so an empty string is stored as a real, empty token
        // that hides the file.
        if (c.secret) {
            ASSERT_TRUE(store.store_secret(auth_token_service, auth_token_account, *c.secret));
        }
        if (c.file) std::ofstream(root.path() / auth_token_file_name, std::ios::binary) << *c.file;
        EXPECT_EQ(shown(get_secure_auth_token(data, store)), c.expected) << c.name;
    }
}

TEST_F(AuthTokenStoreTest, ReadFallsBackToTheFileWhenTheStoreFailsAndReportsFileFaults) {
    write_token_file("file token");
    // A failing store is treated like an empty one when reading, so the file's token comes back
    // instead of the store's error.
    m_store.fail_with("secret service unavailable");
    EXPECT_EQ(shown(get_secure_auth_token(m_data, m_store)), "file token");

    m_store.fail_with(std::nullopt);
    fs::remove(token_file());
    // A directory at the file's path makes the fallback read fail, and that OS error text is
    // passed up as it is.
    fs::create_directory(token_file());
    EXPECT_EQ(shown(get_secure_auth_token(m_data, m_store)), "error: Is a directory (os error 21)");
    // With no known path, the read fails only once it needs the file.
    EXPECT_EQ(shown(get_secure_auth_token(DataDirectory(std::nullopt), m_store)), "error: unknown path");
}

TEST_F(AuthTokenStoreTest, ReadCreatesTheDirectoryOnlyWhenItFallsBackToTheFile) {
    store("t");
    EXPECT_EQ(shown(get_secure_auth_token(m_data, m_store)), "t");
    // The store answered, so the file was never looked for and the data directory was not created.
    EXPECT_FALSE(fs::exists(m_data.directory().value()));
    ASSERT_TRUE(delete_secure_auth_token(m_data, m_store));  // creates the directory
    // With the directory gone again, the next read shows that falling back to the file creates it,
    // even though no file is found.
    fs::remove_all(m_data.directory().value());
    EXPECT_EQ(shown(get_secure_auth_token(m_data, m_store)), "null");
    EXPECT_TRUE(fs::is_directory(m_data.directory().value()));
}

TEST_F(AuthTokenStoreTest, StoringReplacesTheTokenAndRemovesTheFile) {
    write_token_file("old");
    // An empty token is still a token: the old file is removed and the store holds the empty
    // string.
    EXPECT_EQ(shown(set_secure_auth_token(m_data, m_store, "")), "ok");
    EXPECT_FALSE(fs::exists(token_file()));
    EXPECT_EQ(stored(), "");
    EXPECT_EQ(shown(get_secure_auth_token(m_data, m_store)), "");

    EXPECT_EQ(shown(set_secure_auth_token(m_data, m_store, " new\n")), "ok");
    EXPECT_EQ(shown(get_secure_auth_token(m_data, m_store)), " new\n");
}

TEST_F(AuthTokenStoreTest, StoringReportsStoreAndFileFaults) {
    write_token_file("old");
    m_store.fail_with("secret service unavailable");
    // A store failure is returned before the file is touched.
    EXPECT_EQ(shown(set_secure_auth_token(m_data, m_store, "new")), "error: secret service unavailable");
    EXPECT_TRUE(fs::exists(token_file()));  // nothing stored, so the old token stays readable

    m_store.fail_with(std::nullopt);
    fs::remove(token_file());
    fs::create_directory(token_file());
    // The store is written before the file is removed, so a file fault is reported while the new
    // token is already stored.
    EXPECT_EQ(shown(set_secure_auth_token(m_data, m_store, "new")), "error: Is a directory (os error 21)");
    EXPECT_EQ(stored(), "new");  // the store keeps the token and is read first

    EXPECT_EQ(shown(set_secure_auth_token(DataDirectory(std::nullopt), m_store, "x")), "error: unknown path");
    EXPECT_EQ(stored(), "new");
}

TEST_F(AuthTokenStoreTest, DeletingClearsBothPlacesAndIgnoresStoreFaults) {
    // Deleting when neither a stored token nor a file exists still succeeds.
    EXPECT_EQ(shown(delete_secure_auth_token(m_data, m_store)), "ok");

    store("a");
    write_token_file("b");
    EXPECT_EQ(shown(delete_secure_auth_token(m_data, m_store)), "ok");
    EXPECT_EQ(shown(get_secure_auth_token(m_data, m_store)), "null");

    write_token_file("b");
    m_store.fail_with("secret service unavailable");
    // The store's failure is ignored and the file is still removed.
    EXPECT_EQ(shown(delete_secure_auth_token(m_data, m_store)), "ok");
    EXPECT_FALSE(fs::exists(token_file()));

    fs::create_directory(token_file());
    EXPECT_EQ(shown(delete_secure_auth_token(m_data, m_store)), "error: Is a directory (os error 21)");
}

}  // namespace
}  // namespace tarvenol
