/*
 * Tests the per-task reminder settings file, a JSON object keyed by task id that is read, saved
 * and removed through the data directory. Saving clamps minutesBefore and replaces a task's whole
 * record. Removing rewrites the file only when the id was present. Any fault in the file makes
 * every command fail with a placed error, and the file keeps its bytes.
 */
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "reminders/task_reminder_configs.hpp"
#include "test_directory.hpp"

namespace tarvenol {
namespace {

namespace fs = std::filesystem;

// Builds a payload with enabled true and mode before; timeAt defaults to none.
DesktopTaskReminderConfigPayload payload(std::string task_id, std::int64_t minutes_before,
                                         std::optional<std::string> time_at = std::nullopt) {
    return {std::move(task_id), true, "before", minutes_before, std::move(time_at)};
}

// Gives the error text, or no error on success.
template <class T>
std::string error_of(const Result<T>& result) {
    return result ? "no error" : result.error();
}

class TaskReminderConfigsTest : public ::testing::Test {
protected:
    fs::path file() const { return m_root.path() / desktop_task_reminder_configs_file_name; }
    // Reads the bytes directly so the checks do not pass through the code under test; returns none
    // when the file is absent.
    std::optional<std::string> file_text() const {
        if (!fs::exists(file())) return std::nullopt;
        std::ifstream in(file(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    void write_file(const std::string& text) const { std::ofstream(file(), std::ios::binary) << text; }
    // Fails the test on an error; none means the task has no saved settings.
    std::optional<DesktopTaskReminderConfig> get(const std::string& task_id) const {
        auto config = get_desktop_task_reminder_config(m_data, task_id);
        EXPECT_TRUE(config) << config.error();
        return config ? *config : std::nullopt;
    }

    TestDirectory m_root;
    // The data directory is the test root itself, so the file sits directly inside it.
    DataDirectory m_data{m_root.path()};
};

// minutesBefore is kept between 0 and 720: -5 is stored as 0 and 721 as 720. Each save overwrites
// t, so the file ends with the last clamped value and timeAt written as null.
TEST_F(TaskReminderConfigsTest, ClampsMinutesBeforeOnSave) {
    const std::pair<std::int64_t, std::int64_t> cases[] = {{-5, 0}, {0, 0}, {720, 720}, {721, 720}};
    for (auto [given, stored] : cases) {
        ASSERT_TRUE(save_desktop_task_reminder_config(m_data, payload("t", given)));
        EXPECT_EQ(get("t"), (DesktopTaskReminderConfig{"t", true, "before", stored, std::nullopt})) << given;
    }
    EXPECT_EQ(file_text(), R"({"t":{"taskId":"t","enabled":true,"mode":"before","minutesBefore":720,"timeAt":null}})");
}

// A save replaces every field, so saving b again without timeAt drops 08:30. Mode and timeAt are
// stored as given, even when empty or non-ASCII. The file lists b before ۱ even though ۱ was saved
// first, with UTF-8 left raw.
TEST_F(TaskReminderConfigsTest, SavingReplacesATasksSettingsEntirelyAndKeepsOpaqueTextsUnchanged) {
    EXPECT_EQ(get("never saved"), std::nullopt);
    EXPECT_FALSE(file_text());  // reading writes nothing

    ASSERT_TRUE(save_desktop_task_reminder_config(m_data, {"۱", false, "", 30, "فردا ساعت ۸"}));
    ASSERT_TRUE(save_desktop_task_reminder_config(m_data, payload("b", 15, "08:30")));
    ASSERT_TRUE(save_desktop_task_reminder_config(m_data, payload("b", 15)));
    EXPECT_EQ(get("b"), (DesktopTaskReminderConfig{"b", true, "before", 15, std::nullopt}));
    EXPECT_EQ(get("۱"), (DesktopTaskReminderConfig{"۱", false, "", 30, "فردا ساعت ۸"}));
    EXPECT_EQ(file_text(),
              R"({"b":{"taskId":"b","enabled":true,"mode":"before","minutesBefore":15,"timeAt":null},)"
              R"("۱":{"taskId":"۱","enabled":false,"mode":"","minutesBefore":30,"timeAt":"فردا ساعت ۸"}})");
}

// Removing from a missing file creates nothing, and removing an absent id leaves a hand-written
// file byte for byte. A record that lacks timeAt is still read.
TEST_F(TaskReminderConfigsTest, RemovingWritesOnlyWhenTheTaskHadSettings) {
    ASSERT_TRUE(remove_desktop_task_reminder_config(m_data, "a"));
    EXPECT_FALSE(file_text());

    // Spacing the program would never write proves the file was left alone.
    const std::string hand_written =
        R"({ "a": {"taskId":"a","enabled":true,"mode":"m","minutesBefore":5},  "b": {"taskId":"b","enabled":true,"mode":"m","minutesBefore":6,"timeAt":"9"} })";
    write_file(hand_written);
    ASSERT_TRUE(remove_desktop_task_reminder_config(m_data, "c"));
    EXPECT_EQ(file_text(), hand_written);

    ASSERT_TRUE(remove_desktop_task_reminder_config(m_data, "a"));
    // Rewriting drops the hand-written spacing, and an emptied map is written as {}.
    EXPECT_EQ(file_text(), R"({"b":{"taskId":"b","enabled":true,"mode":"m","minutesBefore":6,"timeAt":"9"}})");
    ASSERT_TRUE(remove_desktop_task_reminder_config(m_data, "b"));
    EXPECT_EQ(file_text(), "{}");
}

// Get, save and remove each read the file first, so each fails with the same decoder error, giving
// a line and column where the decoder has one, and none of them writes.
TEST_F(TaskReminderConfigsTest, ADamagedFileFailsEveryCommandWithThePlacedReaderErrorAndIsNeverOverwritten) {
    const std::pair<std::string, std::string> cases[] = {
        {"", "syntax error while parsing value - unexpected end of input; expected '[', '{', or a literal at line 1 column 0"},
        {R"({"a":{"taskId":"a",)", "syntax error while parsing object key - unexpected end of input; expected string literal at line 1 column 19"},
        {"[]", "invalid type: sequence, expected a map at line 1 column 1"},
        {"{\"a\":{\"taskId\":\"a\",\"enabled\":true,\n\"mode\":\"m\"}}", "missing field `minutesBefore` at line 2 column 11"},
        {R"({"a":{"taskId":"a","enabled":"yes","mode":"m","minutesBefore":1}})",
         "invalid type: string \"yes\", expected a boolean at line 1 column 34"},
        {R"({"a":{"taskId":"a","enabled":true,"mode":"m","minutesBefore":1.5}})",
         "invalid type: floating point `1.5`, expected i64 at line 1 column 64"},
        {R"({"a":{"taskId":"a","enabled":true,"mode":"m","minutesBefore":1,"timeAt":7}})",
         "invalid type: integer `7`, expected a string at line 1 column 73"},
        {R"({"a":7})", "invalid type: integer `7`, expected struct DesktopTaskReminderConfig at line 1 column 6"},
        {"{\"a\":\"\xff\"}", "stream did not contain valid UTF-8"},
    };
    for (const auto& [content, error] : cases) {
        write_file(content);
        EXPECT_EQ(error_of(get_desktop_task_reminder_config(m_data, "a")), error) << content;
        EXPECT_EQ(error_of(save_desktop_task_reminder_config(m_data, payload("a", 1))), error) << content;
        EXPECT_EQ(error_of(remove_desktop_task_reminder_config(m_data, "a")), error) << content;
        // Checked after all three commands, so an overwrite by any of them would show.
        EXPECT_EQ(file_text(), content);
    }
}

// Filesystem errors carry the operating system's text. The cases are reading or writing where the
// file is a directory, saving below a regular file, and a data directory without a path.
TEST_F(TaskReminderConfigsTest, ReportsFileSystemFaults) {
    fs::create_directory(file());
    EXPECT_EQ(error_of(get_desktop_task_reminder_config(m_data, "a")), "Is a directory (os error 21)");
    // Writing an empty map still tries to create the file, so it runs into the directory.
    EXPECT_EQ(error_of(write_desktop_task_reminder_configs(m_data, {})), "Is a directory (os error 21)");

    const DataDirectory blocked(m_root.path() / "file-in-the-way" / "data");
    // A regular file sits where the data directory's parent should be.
    std::ofstream(m_root.path() / "file-in-the-way") << "x";
    EXPECT_EQ(error_of(save_desktop_task_reminder_config(blocked, payload("a", 1))), "Not a directory (os error 20)");
    EXPECT_EQ(error_of(get_desktop_task_reminder_config(DataDirectory(std::nullopt), "a")), "unknown path");
}

}  // namespace
}  // namespace tarvenol
