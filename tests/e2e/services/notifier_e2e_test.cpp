// Notifications through libnotify to the recording notification server of the test session (or,
// for the NoNotificationServer suite, a session without one).
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "services/system_notification.hpp"
#include "shell/gtk/libnotify_notifier.hpp"

namespace tarvenol {
namespace {

std::string session_variable(const char* name) {
    // An unset variable reads as an empty string, so the checks can compare strings without
    // testing for null.
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The server has written its line before it answers, so a post that returned is already here.
std::vector<nlohmann::json> received() {
    // The log is reread in full on each call and holds one JSON object per line. It grows across
    // tests, so callers note its size first and look only at entries past that point.
    std::ifstream log(session_variable("TARVENOL_NOTIFICATIONS_LOG"));
    std::vector<nlohmann::json> entries;
    for (std::string line; std::getline(log, line);) entries.push_back(nlohmann::json::parse(line));
    return entries;
}

// libnotify is set up once per process, on the main thread, as the program does.
gtk::LibnotifyNotifier& notifier() {
    // A function-local static, so creation runs once, on the first call, and SetUp makes that call
    // on the main thread before any test starts another thread. EXPECT is used because ASSERT
    // cannot appear in a function that returns a value.
    static auto created = gtk::LibnotifyNotifier::create("Tarvenol", "com.tarvenol.dev");
    EXPECT_TRUE(created) << created.error();
    return **created;
}

class NotificationServer : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(session_variable("TARVENOL_NOTIFICATIONS_LOG").empty())
            << "run this test inside tests/e2e/session/run-in-session.sh";
        // The flag for a session without a notification server must be off, or every post here
        // would fail.
        ASSERT_NE(session_variable("TARVENOL_SESSION_NO_NOTIFICATIONS"), "1");
        notifier();
    }
};

TEST_F(NotificationServer, TheUserSeesTitleAndBodyExactlyWithTheDefaultSound) {
    struct Case {
        std::string title, body;
    };
    // The cases cover non-Latin text, empty strings, markup and entity characters, and surrounding
    // blanks and line breaks.
    const Case cases[] = {
        {"یادآوری", "جلسه ساعت ۱۰ صبح"},
        {"", ""},
        {"<b>not bold</b> & co", "<i>not italic</i> &amp; 5 < 6 > 4 \"quoted\" 'single'"},
        {"  spaced title  ", "line one\nline two\n"},
    };
    const auto before = received().size();
    for (const auto& c : cases) {
        auto posted = show_system_notification(notifier(), c.title, c.body);
        ASSERT_TRUE(posted) << posted.error();
    }

    const auto entries = received();
    ASSERT_EQ(entries.size(), before + std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& entry = entries[before + i];
        SCOPED_TRACE(entry.dump());
        EXPECT_EQ(entry["summary"], cases[i].title);
        // Because the server interprets markup, a displayed body equal to the raw input shows that
        // tags and entities reached it escaped rather than applied.
        EXPECT_EQ(entry["displayed_body"], cases[i].body) << "the server interprets markup";
        EXPECT_EQ(entry["app"], "Tarvenol");
        EXPECT_EQ(entry["hints"]["sound-name"], "message-new-instant");
        EXPECT_EQ(entry["hints"]["desktop-entry"], "com.tarvenol.dev");
        // A click on the notification comes back to the program as its default action.
        EXPECT_EQ(entry["actions"][0], "default");
    }
}

TEST_F(NotificationServer, PostsFromTwoThreadsAtOnceEachArrive) {
    constexpr int per_thread = 25;
    const auto before = received().size();
    auto post_all = [](const std::string& who, std::vector<std::string>* errors) {
        for (int i = 0; i < per_thread; ++i)
            if (auto posted = notifier().show_notification(who, who + " " + std::to_string(i)); !posted)
                errors->push_back(posted.error());
    };
    std::vector<std::string> scheduler_errors, main_errors;
    // The second thread calls notifier() after SetUp has already created it, so both threads post
    // through the one shared instance at the same time.
    std::thread scheduler(post_all, "scheduler", &scheduler_errors);
    post_all("main", &main_errors);
    scheduler.join();
    EXPECT_EQ(scheduler_errors, std::vector<std::string>{});
    EXPECT_EQ(main_errors, std::vector<std::string>{});

    std::multiset<std::string> bodies;
    const auto entries = received();
    // The raw body field is used here; these bodies hold no markup, so it equals the displayed
    // text. A multiset keeps counts, so a lost post and a duplicate both show.
    for (auto i = before; i < entries.size(); ++i) bodies.insert(entries[i]["body"].get<std::string>());
    std::multiset<std::string> expected;
    for (int i = 0; i < per_thread; ++i) {
        expected.insert("scheduler " + std::to_string(i));
        expected.insert("main " + std::to_string(i));
    }
    EXPECT_EQ(bodies, expected) << "each post arrives once, none merged or lost";
}

// There is no fixture because this suite needs the opposite kind of session, and the first
// notifier() call in this process creates the notifier here.
TEST(NoNotificationServer, PostingFailsWithTheServiceErrorText) {
    ASSERT_EQ(session_variable("TARVENOL_SESSION_NO_NOTIFICATIONS"), "1")
        << "needs a session without a notification server: run-in-session.sh --no-notifications";
    auto posted = show_system_notification(notifier(), "title", "body");
    ASSERT_FALSE(posted);
    // The D-Bus error reaches the caller unchanged, including its error-name prefix.
    EXPECT_EQ(posted.error(),
              "GDBus.Error:org.freedesktop.DBus.Error.ServiceUnknown: The name org.freedesktop.Notifications was "
              "not provided by any .service files");
}

}  // namespace
}  // namespace tarvenol
