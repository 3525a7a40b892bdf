/*
 * Covers the reminders file: its compact JSON encoding, restoring it into the store, the startup
 * path that moves a damaged file aside, and the system texts of failed reads and writes. It also
 * covers two store rules: a broken lock refuses every access, and each snapshot carries a sequence
 * so that an older one is never written after a newer one. Each test builds a ReminderFixture over
 * a fresh directory and compares the store, the raw file text and the decoded file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "reminder_test_support.hpp"
#include "reminders/reminder_file.hpp"
#include "support/json.hpp"

namespace tarvenol {
namespace {

// The clock value used below to name the damaged files that are kept aside.
constexpr std::int64_t some_time = 1'765'812'218'000;  // 2025-12-15T15:23:38Z

TEST(ReminderFile, WritesCompactUtf8ByteForByteAndReadsItBack) {
    ReminderFixture fixture;
    const DesktopReminder persian{"r\\1", "جلسه \"مهم\"", "ساعت ۹\nبا تیم\t\x01", -5, true};
    fixture.seed({persian});

    // The data directory does not exist yet: writing creates it.
    ASSERT_TRUE(persist_desktop_reminders(fixture.data, fixture.store));
    EXPECT_EQ(fixture.file_text(),
              "[{\"id\":\"r\\\\1\",\"title\":\"جلسه \\\"مهم\\\"\",\"body\":\"ساعت ۹\\nبا تیم\\t\\u0001\","
              "\"triggerAt\":-5,\"repeatsDaily\":true}]");

    // A second fixture reads a byte copy of the file, so the restore cannot rely on anything held
    // by the writer's store.
    ReminderFixture reader;
    std::filesystem::create_directories(reader.data_path);
    std::filesystem::copy_file(fixture.file(), reader.file());
    ASSERT_TRUE(restore_desktop_reminders(reader.data, reader.store));
    EXPECT_EQ(reader.contents(), fixture.contents());

    (void)fixture.store.with_reminders([](DesktopReminderMap& map) { map.clear(); });
    ASSERT_TRUE(persist_desktop_reminders(fixture.data, fixture.store));
    EXPECT_EQ(fixture.file_text(), "[]");
    // Only the file is left: the temporary file of the atomic replace is gone.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(fixture.data_path), {}), 1);
}

// The streaming encoder must give the same bytes, and the same error, as building an array through
// the library writer. The inputs cover empty text, non-ASCII, quote, backslash, slash, every
// control byte, DEL, a four-byte character, an embedded NUL and the int64 extremes.
TEST(ReminderFile, StreamedEncodingIsExactlyTheJsonWritersOutput) {
    using namespace std::string_literals;
    std::string every_control_character;
    // Each control byte from 0x00 to 0x1f is followed by an x, 64 bytes in all.
    for (char c = 0; c < 0x20; ++c) every_control_character += {c, 'x'};
    // The s suffix keeps the embedded NUL; a plain literal would end at it.
    const std::string texts[] = {"", "plain", "یادآوری ۱۲", "\"q\" \\ /", every_control_character, "\x7f", "😀", "a\0b"s};
    const std::int64_t triggers[] = {INT64_MIN, -1, 0, INT64_MAX};
    const auto library_encoding = [](const std::vector<DesktopReminder>& reminders) {
        json::OrderedValue array = json::OrderedValue::array();
        for (const auto& reminder : reminders) array.push_back(json::encode_record(reminder, desktop_reminder_schema));
        return json::write_compact(array);
    };

    std::vector<DesktopReminder> reminders;
    // Each reminder takes three consecutive texts, rotating through the list so every text lands
    // in every field. The triggers cycle in the same way, and the daily flag alternates by index.
    for (std::size_t i = 0; i < std::size(texts); ++i)
        reminders.push_back({texts[i], texts[(i + 1) % std::size(texts)], texts[(i + 2) % std::size(texts)],
                             triggers[i % std::size(triggers)], i % 2 == 0});
    EXPECT_EQ(encode_desktop_reminders(reminders).value(), library_encoding(reminders).value());
    EXPECT_EQ(encode_desktop_reminders({}).value(), "[]");

    // The 0xff byte sits at index 1 of the title, and both encoders must report it with the same
    // text.
    const std::vector<DesktopReminder> invalid{{"ok", "x\xff", "", 0, false}};
    EXPECT_EQ(error_of(encode_desktop_reminders(invalid)), "invalid UTF-8 byte at index 1: 0xFF");
    EXPECT_EQ(error_of(encode_desktop_reminders(invalid)), error_of(library_encoding(invalid)));
}

// Restoring merges the file into a store that already holds kept. On success it adds or replaces
// records by id. On failure the store is left exactly as it was, so a fault in a later record
// loads none of the earlier ones. Errors name the first fault with its line and column.
TEST(ReminderFile, RestoresValidFilesAndRejectsFaultsWithTheirPlace) {
    const DesktopReminder kept{"kept", "k", "k", 1, false};
    struct Case {
        const char* text;
        std::string error;  // empty: restoring succeeds
        std::vector<DesktopReminder> loaded;
    };
    // Besides an object, a record may be an array of its five fields in order. A fractional
    // triggerAt or a map at the top level is refused.
    const Case cases[] = {
        {"[]", "", {}},
        // The later record with the same id wins; unknown keys are ignored; the past is not filtered.
        {R"([{"id":"a","title":"1","body":"","triggerAt":5,"repeatsDaily":false},)"
         R"({"extra":null,"id":"a","title":"2","body":"","triggerAt":-9223372036854775808,"repeatsDaily":true}])",
         "",
         {{"a", "2", "", INT64_MIN, true}}},
        {R"([["b","t","x",7,true]])", "", {{"b", "t", "x", 7, true}}},
        {R"([{"id":"a","title":"t","body":"b","triggerAt":1}])",
         "missing field `repeatsDaily` at line 1 column 48",
         {}},
        {"[\n{\"id\":\"a\",\"title\":\"t\",\"body\":\"b\",\"triggerAt\":1,\"repeatsDaily\":true},\n"
         "{\"id\":\"b\",\"title\":7,\"body\":\"b\",\"triggerAt\":1,\"repeatsDaily\":true}\n]",
         "invalid type: integer `7`, expected a string at line 3 column 19",
         {}},
        {R"([["b","t","x",7,"yes"]])", "invalid type: string \"yes\", expected a boolean at line 1 column 21", {}},
        {R"([{"id":"a","title":"t","body":"b","triggerAt":1.5,"repeatsDaily":true}])",
         "invalid type: floating point `1.5`, expected i64 at line 1 column 49",
         {}},
        {R"({"a":{"id":"a","title":"t","body":"b","triggerAt":1,"repeatsDaily":true}})",
         "invalid type: map, expected a sequence at line 1 column 1",
         {}},
    };
    for (const auto& c : cases) {
        ReminderFixture fixture;
        fixture.seed({kept});
        std::filesystem::create_directories(fixture.data_path);
        // Written as raw text so that malformed cases reach the reader unchanged.
        std::ofstream(fixture.file()) << c.text;

        auto restored = restore_desktop_reminders(fixture.data, fixture.store);
        DesktopReminderMap expected{{"kept", kept}};
        if (c.error.empty()) {
            ASSERT_TRUE(restored) << c.text << ": " << restored.error();
            // insert_or_assign follows the restore rule that a loaded id replaces a seeded one.
            for (const auto& reminder : c.loaded) expected.insert_or_assign(reminder.id, reminder);
        } else {
            EXPECT_EQ(error_of(restored), c.error) << c.text;
        }
        EXPECT_EQ(fixture.contents(), expected) << c.text;
    }
}

// At startup a missing file is not an error: the store stays empty and the data directory is
// created, but no file is written. A DataDirectory built from nullopt has no path, so both the
// path lookup and a write fail with unknown path.
TEST(ReminderFile, MissingFileRestoresNothingAndWritesNothing) {
    ReminderFixture fixture;
    ASSERT_TRUE(restore_desktop_reminders_at_startup(fixture.data, fixture.store));
    EXPECT_TRUE(fixture.contents().empty());
    EXPECT_TRUE(std::filesystem::is_directory(fixture.data_path));
    EXPECT_FALSE(std::filesystem::exists(fixture.file()));

    EXPECT_EQ(desktop_reminders_file_path(DataDirectory(std::nullopt)).error(), "unknown path");
    EXPECT_EQ(persist_desktop_reminders(DataDirectory(std::nullopt), fixture.store).error(), "unknown path");
}

// Startup restore renames a file that fails to decode to desktop_reminders.damaged-<time>.json, or
// the same name with -2 added when that name is already taken. It reports the decode error and
// leaves the store empty, and a later write creates a new file beside the kept ones.
TEST(ReminderFile, DamagedFileIsKeptAsideAtStartupAndNeverOverwritten) {
    ReminderFixture fixture;
    std::filesystem::create_directories(fixture.data_path);
    const auto first = fixture.data_path / "desktop_reminders.damaged-20251215T152338Z.json";
    const auto second = fixture.data_path / "desktop_reminders.damaged-20251215T152338Z-2.json";
    const Clock clock = [] { return some_time; };

    // The text is cut off inside a string, so the error points at column 26, its last character.
    std::ofstream(fixture.file()) << R"([{"id":"a","title":"cut sh)";
    auto restored = restore_desktop_reminders_at_startup(fixture.data, fixture.store, clock);
    ASSERT_FALSE(restored);
    EXPECT_TRUE(restored.error().ends_with(" at line 1 column 26")) << restored.error();
    EXPECT_FALSE(std::filesystem::exists(fixture.file()));
    EXPECT_EQ(read_text_file(first).value(), R"([{"id":"a","title":"cut sh)");
    EXPECT_TRUE(fixture.contents().empty());

    // A second damaged file in the same second gets its own name; unreadable text counts as damage.
    std::ofstream(fixture.file()) << "\xff[]";
    // A leading 0xff fails the UTF-8 check before any JSON parsing, so this error carries no line
    // or column.
    EXPECT_EQ(error_of(restore_desktop_reminders_at_startup(fixture.data, fixture.store, clock)),
              "stream did not contain valid UTF-8");
    EXPECT_EQ(read_text_file(first).value(), R"([{"id":"a","title":"cut sh)");
    EXPECT_TRUE(std::filesystem::exists(second));

    // The next write starts a fresh file beside the kept ones.
    fixture.seed({{"n", "new", "", some_time, false}});
    // The write needs no earlier file; afterwards the directory holds the new file and the two
    // kept ones.
    ASSERT_TRUE(persist_desktop_reminders(fixture.data, fixture.store));
    EXPECT_EQ(fixture.file_contents(), fixture.contents());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(fixture.data_path), {}), 3);

    // Plain restoring reports the fault but leaves the file where it is.
    std::ofstream(fixture.file()) << "{}";
    // Plain restore reports the fault but does not rename the file, which keeps its text {}.
    EXPECT_FALSE(restore_desktop_reminders(fixture.data, fixture.store));
    EXPECT_EQ(fixture.file_text(), "{}");
}

// Read and write faults carry the operating system's text. Two cases are checked: a directory at
// the file's path, and a plain file where a parent directory should be.
TEST(ReminderFile, FailedWriteReportsTheSystemText) {
    ReminderFixture fixture;
    std::filesystem::create_directories(fixture.file());
    EXPECT_EQ(error_of(persist_desktop_reminders(fixture.data, fixture.store)), "Is a directory (os error 21)");
    EXPECT_EQ(error_of(restore_desktop_reminders(fixture.data, fixture.store)), "Is a directory (os error 21)");

    std::filesystem::remove(fixture.file());
    // Creates an empty regular file named plain, so creating plain/data beneath it fails.
    std::ofstream(fixture.dir.path() / "plain");
    EXPECT_EQ(error_of(persist_desktop_reminders(DataDirectory(fixture.dir.path() / "plain" / "data"), fixture.store)),
              "Not a directory (os error 20)");
}

// A copy taken before the lock breaks still sees the broken lock. Every access through the copy
// fails with the lock error, the callback never runs, and the file keeps its earlier bytes.
TEST(ReminderStore, BrokenLockStaysBrokenForEveryAccess) {
    ReminderFixture fixture;
    fixture.seed({{"a", "t", "b", 1, false}});
    ASSERT_TRUE(persist_desktop_reminders(fixture.data, fixture.store));
    const auto before = fixture.file_text();

    const DesktopReminderScheduler copy = fixture.store;
    fixture.break_lock();
    bool ran = false;
    EXPECT_EQ(error_of(copy.with_reminders([&](DesktopReminderMap&) { ran = true; })), "desktop_reminders_lock_failed");
    EXPECT_FALSE(ran);
    EXPECT_EQ(error_of(copy.snapshot()), "desktop_reminders_lock_failed");
    EXPECT_EQ(error_of(persist_desktop_reminders(fixture.data, copy)), "desktop_reminders_lock_failed");
    EXPECT_EQ(error_of(restore_desktop_reminders(fixture.data, copy)), "desktop_reminders_lock_failed");
    EXPECT_EQ(error_of(restore_desktop_reminders_at_startup(fixture.data, copy)), "desktop_reminders_lock_failed");
    EXPECT_EQ(fixture.file_text(), before);
}

// Each snapshot takes a sequence number. write_in_snapshot_order skips the writer when a later
// sequence has already been written successfully, and reports success when it skips.
TEST(ReminderStore, AnOlderSnapshotIsNeverWrittenAfterANewerOne) {
    ReminderFixture fixture;
    auto older = fixture.store.snapshot().value();
    auto newer = fixture.store.snapshot().value();
    std::vector<std::uint64_t> written;
    auto write = [&](std::uint64_t sequence) {
        return fixture.store.write_in_snapshot_order(sequence, [&]() -> Result<> {
            written.push_back(sequence);
            return {};
        });
    };
    EXPECT_TRUE(write(newer.sequence));
    EXPECT_TRUE(write(older.sequence));  // skipped: the file already holds a later state
    EXPECT_EQ(written, std::vector<std::uint64_t>{newer.sequence});

    // A failed write does not count: an older snapshot may still go out afterwards.
    auto third = fixture.store.snapshot().value();
    auto fourth = fixture.store.snapshot().value();
    // The fourth snapshot's write fails, so it does not block the older third one, which is then
    // written.
    EXPECT_EQ(
        error_of(fixture.store.write_in_snapshot_order(fourth.sequence, [] { return Result<>(fail("disk full")); })),
        "disk full");
    EXPECT_TRUE(write(third.sequence));
    EXPECT_EQ(written.back(), third.sequence);
}

}  // namespace
}  // namespace tarvenol
