/*
 * Checks the text-file helpers and the data directory. A missing file reads as no content,
 * replacement overwrites without leaving temporary files, and OS and UTF-8 faults come back as
 * their text. The data directory creates its path each time a name is resolved and fails when it
 * has no path.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/data_directory.hpp"
#include "support/data_file.hpp"
#include "support/io_error.hpp"
#include "test_directory.hpp"

namespace tarvenol {
namespace {

TEST(DataFile, ReadsReplacesAndReportsFailuresAsTheirText) {
    TestDirectory dir;
    const auto path = dir.path() / "file.json";
    // A missing file is not an error; it reads as an empty optional.
    EXPECT_EQ(read_text_file(path).value(), std::nullopt);

    ASSERT_TRUE(replace_file_atomically(path, "[1]"));
    ASSERT_TRUE(replace_file_atomically(path, "[]"));
    EXPECT_EQ(read_text_file(path).value(), "[]");
    // Only the file itself is left behind: no temporary siblings.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);

    std::ofstream(dir.path() / "bad") << "\xff\xfe";
    // Bytes that are not valid UTF-8 make the read fail rather than be returned.
    EXPECT_EQ(read_text_file(dir.path() / "bad").error(), "stream did not contain valid UTF-8");

    std::filesystem::create_directory(dir.path() / "taken");
    EXPECT_EQ(read_text_file(dir.path() / "taken").error(), "Is a directory (os error 21)");
    EXPECT_EQ(replace_file_atomically(dir.path() / "taken", "x").error(), "Is a directory (os error 21)");
    // Three entries remain, file.json, bad and taken, so the failed replace left no temporary file
    // behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 3);
}

TEST(DataDirectory, CreatesItselfOnEveryResolutionAndNeedsAHome) {
    TestDirectory dir;
    DataDirectory data(dir.path() / "a" / "b");
    EXPECT_EQ(data.resolve("x.json").value(), dir.path() / "a" / "b" / "x.json");
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "a" / "b"));

    EXPECT_EQ(DataDirectory(std::nullopt).resolve("x.json").error(), "unknown path");

    std::ofstream(dir.path() / "file") << "";
    // A regular file in the middle of the path stops the directory from being created, and that OS
    // error is returned.
    EXPECT_EQ(DataDirectory(dir.path() / "file" / "sub").resolve("x").error(), "Not a directory (os error 20)");
    EXPECT_EQ(io_error_text(2), "No such file or directory (os error 2)");
}

}  // namespace
}  // namespace tarvenol
