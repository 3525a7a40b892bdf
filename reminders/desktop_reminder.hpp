/*
 * Defines the stored reminder record and the two payloads the page sends. Each is paired with a
 * table that maps JSON keys to members, and with a named schema built from that table. The schemas
 * feed json::decode_record. The scheduling commands copy a payload's fields into a
 * DesktopReminder, setting repeats_daily to false for task payloads and true for daily ones.
 */
#pragma once
// A pending desktop reminder and the two argument records the page schedules reminders with.
// Each record's field table is both its JSON shape and its decoder.
#include <cstdint>
#include <string>

#include "support/json.hpp"

namespace tarvenol {

struct DesktopReminder {
    std::string id;
    std::string title;
    std::string body;
    std::int64_t trigger_at = 0;  // milliseconds since the Unix epoch (UTC)
    bool repeats_daily = false;

    friend bool operator==(const DesktopReminder&, const DesktopReminder&) = default;
};

// The file's records are decoded with this table. encode_desktop_reminders writes the same keys by
// hand in this order, so a renamed key must change there too. A record given as an array has its
// faulty field located by its index here.
inline constexpr json::Field<DesktopReminder> desktop_reminder_fields[] = {
    {"id", &DesktopReminder::id},
    {"title", &DesktopReminder::title},
    {"body", &DesktopReminder::body},
    {"triggerAt", &DesktopReminder::trigger_at},
    {"repeatsDaily", &DesktopReminder::repeats_daily},
};
inline constexpr json::RecordSchema<DesktopReminder> desktop_reminder_schema{"DesktopReminder",
                                                                             desktop_reminder_fields};

struct DesktopTaskReminderPayload {
    std::string id;
    std::string title;
    std::string body;
    std::int64_t trigger_at = 0;

    friend bool operator==(const DesktopTaskReminderPayload&, const DesktopTaskReminderPayload&) = default;
};

inline constexpr json::Field<DesktopTaskReminderPayload> desktop_task_reminder_payload_fields[] = {
    {"id", &DesktopTaskReminderPayload::id},
    {"title", &DesktopTaskReminderPayload::title},
    {"body", &DesktopTaskReminderPayload::body},
    {"triggerAt", &DesktopTaskReminderPayload::trigger_at},
};
inline constexpr json::RecordSchema<DesktopTaskReminderPayload> desktop_task_reminder_payload_schema{
    "DesktopTaskReminderPayload", desktop_task_reminder_payload_fields};

struct DesktopDailyReminderPayload {
    std::string id;
    std::string title;
    std::string body;
    // Becomes trigger_at of the stored record; unlike the task payload's time, it is not checked
    // against the clock.
    std::int64_t next_trigger_at = 0;

    friend bool operator==(const DesktopDailyReminderPayload&, const DesktopDailyReminderPayload&) = default;
};

inline constexpr json::Field<DesktopDailyReminderPayload> desktop_daily_reminder_payload_fields[] = {
    {"id", &DesktopDailyReminderPayload::id},
    {"title", &DesktopDailyReminderPayload::title},
    {"body", &DesktopDailyReminderPayload::body},
    {"nextTriggerAt", &DesktopDailyReminderPayload::next_trigger_at},
};
inline constexpr json::RecordSchema<DesktopDailyReminderPayload> desktop_daily_reminder_payload_schema{
    "DesktopDailyReminderPayload", desktop_daily_reminder_payload_fields};

}  // namespace tarvenol
