#pragma once
// Turning one entry of a page call's arguments into the value a command takes, with the rejection
// texts a page author can act on.
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "support/json.hpp"
#include "support/result.hpp"

namespace tarvenol {

// The argument object as the page sent it, or a raw byte body in its place.
using CommandArguments = std::variant<json::Value, std::vector<std::uint8_t>>;

// A record argument is decoded by its field table: the command table specialises this for each
// record type it takes, with a member `schema`.
template <class R>
struct ArgumentRecord;

template <class T>
Result<T> decode_argument(const CommandArguments& arguments, std::string_view command, std::string_view key) {
    auto rejection = [&](std::string_view detail) {
        std::string text = "invalid args `";
        text.append(key).append("` for command `").append(command).append("`: ").append(detail);
        return fail(std::move(text));
    };
    auto about_command = [&](std::string_view what) {
        std::string text = "command ";
        text.append(command).append(what).append(key);
        return text;
    };

    if (!std::holds_alternative<json::Value>(arguments))
        return rejection(about_command(" expected a value for key ") + " but the IPC call used a bytes payload");
    // Arguments that are not an object hold no keys at all.
    const json::Value& object = std::get<json::Value>(arguments);
    const auto entry = object.is_object() ? object.find(key) : object.end();
    if (entry == object.end()) return rejection(about_command(" missing required key "));

    if constexpr (std::is_same_v<T, std::string>) {
        auto text = json::decode_string(*entry);
        if (!text) return rejection(text.error());
        return std::move(*text);
    } else {
        auto record = json::decode_record(*entry, ArgumentRecord<T>::schema);
        if (!record) return rejection(record.error().message);
        return std::move(*record);
    }
}

}  // namespace tarvenol
