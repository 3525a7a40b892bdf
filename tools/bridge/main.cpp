// tarvenol-bridge: runs page calls through the real command table against the real data directory,
// one JSON line in, one answer line out, for trying commands and for end-to-end tests without a
// desktop. Notifications and process launches are printed instead of shown or started, and the
// credential store lives in memory.
//
//   {"command": NAME, "args": VALUE}       one call (absent args mean {})
//   {"command": NAME, "bytes": BASE64}     one call with a raw byte body
//     + "window": LABEL, "origin": "local" | URL   pass the access check first
//   {"pass": true}                         one scheduler pass now
//   {"restore": true}                      restore the reminders from their file, as startup does
//   {"asset": PATH}                        what the packaged-asset address serves for PATH
//
// Answers: {"ok": VALUE} or {"error": TEXT}, preceded by {"notification": {"title", "body"}} and
// {"launch": [ARGV...]} lines for what the line produced.
#include <exception>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <openssl/evp.h>

#include "bridge/command_context.hpp"
#include "bridge/dispatch.hpp"
#include "bridge/page_call_handler.hpp"
#include "config/configuration_thread.hpp"
#include "config/packaged_address.hpp"
#include "config/packaged_assets.hpp"
#include "reminders/reminder_file.hpp"
#include "reminders/reminder_scheduler.hpp"
#include "shell/headless/recording_services.hpp"

namespace tarvenol {
namespace {

using json::OrderedValue;

void emit(const OrderedValue& line) {
    auto text = json::write_compact(line);
    std::cout << (text ? *text : *json::write_compact(OrderedValue{{"error", text.error()}})) << '\n' << std::flush;
}

OrderedValue error_line(std::string text) { return OrderedValue{{"error", std::move(text)}}; }
OrderedValue ok_line(OrderedValue value) {
    OrderedValue line = OrderedValue::object();
    line["ok"] = std::move(value);
    return line;
}

// Prints each notification the moment it is posted, so it lands before the answer of its line.
class PrintingNotifier final : public Notifier {
public:
    Result<> show_notification(std::string_view title, std::string_view body) override {
        std::scoped_lock lock(m_mutex);
        OrderedValue posted = OrderedValue::object();
        posted["title"] = title;
        posted["body"] = body;
        emit(OrderedValue{{"notification", std::move(posted)}});
        return {};
    }

private:
    std::mutex m_mutex;
};

class PrintingLauncher final : public Launcher {
public:
    Result<> launch(const std::vector<std::string>& argv) override {
        std::scoped_lock lock(m_mutex);
        emit(OrderedValue{{"launch", argv}});
        return {};
    }

private:
    std::mutex m_mutex;
};

Result<std::vector<std::uint8_t>> decode_base64(const std::string& text) {
    std::vector<std::uint8_t> bytes(text.size() / 4 * 3 + 3);
    EVP_ENCODE_CTX* context = EVP_ENCODE_CTX_new();
    EVP_DecodeInit(context);
    int written = 0;
    int tail = 0;
    const bool decoded =
        EVP_DecodeUpdate(context, bytes.data(), &written, reinterpret_cast<const unsigned char*>(text.data()),
                         static_cast<int>(text.size())) >= 0 &&
        EVP_DecodeFinal(context, bytes.data() + written, &tail) == 1;
    EVP_ENCODE_CTX_free(context);
    if (!decoded) return fail("`bytes` is not valid base64");
    bytes.resize(static_cast<std::size_t>(written + tail));
    return bytes;
}

std::string sha256_hex(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    static constexpr char hex[] = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < length; ++i) {
        text += hex[digest[i] >> 4];
        text += hex[digest[i] & 0xF];
    }
    return text;
}

// `"pass": true` and `"restore": true` ask for their action; any other value asks for nothing.
bool requested(const json::Value& request, const char* key) {
    const auto entry = request.find(key);
    return entry != request.end() && *entry == true;
}

class Bridge {
public:
    explicit Bridge(const AccessTable& access)
        : m_access(access),
          m_context{m_data, DesktopReminderScheduler(), system_clock(), m_notifier, m_credentials, m_launcher} {}

    OrderedValue answer(const std::string& line) {
        auto request = json::parse(line);
        if (!request) return error_line(request.error());
        if (!request->is_object()) return error_line("a line must be a JSON object");
        if (request->contains("asset")) return serve_asset(request->at("asset"));
        if (requested(*request, "pass")) {
            process_desktop_reminders(m_data, m_context.reminders, m_context.clock, m_notifier);
            return ok_line(nullptr);
        }
        if (requested(*request, "restore")) {
            auto restored = restore_desktop_reminders_at_startup(m_data, m_context.reminders);
            return restored ? ok_line(nullptr) : error_line(restored.error());
        }
        if (request->contains("command")) return call(*request);
        return error_line(R"(a line needs "command", "pass", "restore" or "asset")");
    }

private:
    OrderedValue call(const json::Value& request) {
        const json::Value& command = request.at("command");
        if (!command.is_string()) return error_line("`command` must be a string");

        CommandArguments arguments = json::Value::object();
        if (request.contains("bytes")) {
            if (!request.at("bytes").is_string()) return error_line("`bytes` must be a base64 string");
            auto bytes = decode_base64(request.at("bytes").get<std::string>());
            if (!bytes) return error_line(bytes.error());
            arguments = std::move(*bytes);
        } else if (request.contains("args")) {
            arguments = request.at("args");
        }

        const bool checked = request.contains("window") || request.contains("origin");
        if (!checked) {
            auto result = dispatch_command(command.get<std::string>(), arguments, m_context);
            return result ? ok_line(std::move(*result)) : error_line(std::move(result.error()));
        }
        const auto window = request.find("window");
        const auto origin = request.find("origin");
        if (window == request.end() || !window->is_string() || origin == request.end() || !origin->is_string())
            return error_line("`window` and `origin` go together, both strings");
        const std::string origin_text = origin->get<std::string>();
        PageCall page_call{
            .command = command.get<std::string>(),
            .args = std::move(arguments),
            .window_label = window->get<std::string>(),
            .webview_label = window->get<std::string>(),
            .origin = origin_text == "local" ? PageOrigin{PageOrigin::Kind::Local, ""}
                                             : packaged::page_origin_for_url(origin_text),
        };
        PageReply reply = handle_page_call(page_call, m_context, m_access);
        if (reply) return ok_line(std::move(*reply));
        OrderedValue line = OrderedValue::object();
        line["error"] = OrderedValue(reply.error());
        return line;
    }

    OrderedValue serve_asset(const json::Value& path) {
        if (!path.is_string()) return error_line("`asset` must be a string");
        auto served = serve_packaged_asset(path.get<std::string>());
        if (!served) return error_line("nothing is served for " + path.get<std::string>());
        OrderedValue answer = OrderedValue::object();
        answer["key"] = served->key;
        answer["contentType"] = served->content_type;
        answer["size"] = served->body.size();
        answer["sha256"] = sha256_hex(served->body);
        return ok_line(std::move(answer));
    }

    const AccessTable& m_access;
    DataDirectory m_data = DataDirectory::for_current_user();
    PrintingNotifier m_notifier;
    InMemoryCredentialStore m_credentials;
    PrintingLauncher m_launcher;
    CommandContext m_context;
};

}  // namespace
}  // namespace tarvenol

int main() {
    using namespace tarvenol;
    auto configuration = build_configuration_on_thread();
    if (!configuration) {
        std::cerr << "tarvenol-bridge: " << configuration.error().text << '\n';
        return 1;
    }
    Bridge bridge(configuration->access);
    std::string line;
    while (std::getline(std::cin, line)) {
        try {
            emit(bridge.answer(line));
        } catch (const std::exception& error) {
            emit(error_line(error.what()));
        }
    }
    return 0;
}
