/*
 * Parses and writes JSON with nlohmann, trimming its exception texts and adding a " at line L
 * column C" suffix built by line_column. position_suffix places a value that was found after
 * parsing. It replays the document through the SAX parser, with CountingIterator counting the
 * bytes read. PathLocator tracks the open containers and aborts the parse as soon as the value at
 * the requested path is complete, so the byte count at that moment becomes the position.
 */
#include "support/json.hpp"

#include <iterator>

namespace tarvenol::json {
namespace {

struct LineColumn {
    std::size_t line = 1;
    std::size_t column = 0;
};

// Line and column of the last byte before `offset`, counted from 1 as editors do.
LineColumn line_column(std::string_view text, std::size_t offset) {
    offset = std::min(offset, text.size());
    LineColumn at;
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++at.line;
            line_start = i + 1;
        }
    }
    at.column = offset - line_start;
    return at;
}

std::string suffix_at(std::string_view text, std::size_t offset) {
    auto at = line_column(text, offset);
    return " at line " + std::to_string(at.line) + " column " + std::to_string(at.column);
}

// The library's parse_error text reads "[json.exception.parse_error.101] parse error at line 1,
// column 5: <description>"; keep the description and place it our way.
std::string parse_error_text(const nlohmann::json::parse_error& error, std::string_view text) {
    std::string message = error.what();
    auto colon = message.find(": ");
    // The description is the text after the first ": "; a message that has none is kept whole.
    std::string description = colon == std::string::npos ? message : message.substr(colon + 2);
    return description + suffix_at(text, error.byte == 0 ? 0 : error.byte);
}

template <class J>
Result<J> parse_as(std::string_view text) {
    try {
        // Only parse errors become error text; any other exception from the library reaches the
        // caller.
        return J::parse(text.begin(), text.end());
    } catch (const nlohmann::json::parse_error& error) {
        return fail(parse_error_text(error, text));
    }
}

template <class J>
Result<std::string> write_as(const J& value) {
    try {
        // An indent of -1 gives the compact form and ensure_ascii false leaves non-ASCII
        // unescaped; the strict handler throws on invalid UTF-8, and the catch turns that into
        // error text.
        return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);
    } catch (const nlohmann::json::exception& error) {
        std::string message = error.what();
        auto bracket = message.find("] ");
        return fail(bracket == std::string::npos ? message : message.substr(bracket + 2));
    }
}

// An input iterator that reports how far the parser has read, so SAX events can be placed.
struct CountingIterator {
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    const char* position = nullptr;
    const char* base = nullptr;
    // Points to one counter shared by every copy of the iterator, so whichever copy the parser
    // advances, the locator reads the same count.
    std::size_t* consumed = nullptr;

    reference operator*() const { return *position; }
    CountingIterator& operator++() {
        ++position;
        *consumed = static_cast<std::size_t>(position - base);
        return *this;
    }
    CountingIterator operator++(int) {
        auto copy = *this;
        ++*this;
        return copy;
    }
    // Equality ignores the counter, so the parser stops when position reaches the end iterator.
    bool operator==(const CountingIterator& other) const { return position == other.position; }
};

// Follows the parse without building anything and stops when the value at `path` is complete.
class PathLocator : public nlohmann::json_sax<nlohmann::json> {
public:
    PathLocator(std::span<const PathStep> path, const std::size_t& consumed) : m_path(path), m_consumed(consumed) {}

    // Empty when the parse ended first, for example when a key or index on the path does not
    // exist.
    std::optional<std::size_t> found() const { return m_found; }

    bool null() override { return scalar(0); }
    bool boolean(bool) override { return scalar(0); }
    // The lexer reads one character past a number before it knows the number has ended.
    bool number_integer(number_integer_t) override { return scalar(1); }
    bool number_unsigned(number_unsigned_t) override { return scalar(1); }
    bool number_float(number_float_t, const string_t&) override { return scalar(1); }
    bool string(string_t&) override { return scalar(0); }
    bool binary(binary_t&) override { return scalar(0); }
    bool start_object(std::size_t) override { return open(Container::Object); }
    bool key(string_t& name) override {
        m_frames.back().key = name;
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(Container::Array); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    enum class Container { Object, Array };
    struct Frame {
        Container container;
        // Counts the completed children; array steps are compared with it.
        std::size_t next_index = 0;
        std::string key;
        bool on_path = false;  // this container is the value at path[0 .. depth)
    };

    // Is the value about to start (or finish) in the innermost frame the next step of the path?
    bool child_on_path() const {
        // With no container open, the value starting is the document itself, which is always on
        // the path.
        if (m_frames.empty()) return true;
        const Frame& frame = m_frames.back();
        const std::size_t depth = m_frames.size();
        // A container at depth d is the value at a path prefix of length d - 1, so its children
        // are off the path once that prefix is the whole path.
        if (!frame.on_path || depth > m_path.size()) return false;
        const PathStep& step = m_path[depth - 1];
        if (frame.container == Container::Array)
            return std::holds_alternative<std::size_t>(step) && std::get<std::size_t>(step) == frame.next_index;
        return std::holds_alternative<std::string>(step) && std::get<std::string>(step) == frame.key;
    }
    bool target_depth() const { return m_frames.size() == m_path.size(); }

    bool scalar(std::size_t lookahead) {
        if (child_on_path() && target_depth()) {
            // Returning false ends sax_parse at once, so this offset marks the end of this scalar.
            m_found = m_consumed - lookahead;
            return false;
        }
        advance();
        return true;
    }
    bool open(Container container) {
        bool on_path = child_on_path();
        m_frames.push_back(Frame{container, 0, {}, on_path});
        return true;
    }
    bool close() {
        // The popped frame's prefix length is its depth minus one; when that equals the path
        // length and the frame was on the path, this container is the target and ends at the
        // current count.
        bool was_target = m_frames.back().on_path && m_frames.size() - 1 == m_path.size();
        m_frames.pop_back();
        if (was_target) {
            m_found = m_consumed;
            return false;
        }
        advance();
        return true;
    }
    void advance() {
        if (!m_frames.empty()) ++m_frames.back().next_index;
    }

    std::span<const PathStep> m_path;
    const std::size_t& m_consumed;
    std::vector<Frame> m_frames;
    std::optional<std::size_t> m_found;
};

}  // namespace

Result<std::string> write_compact(const OrderedValue& value) { return write_as(value); }
Result<std::string> write_compact(const Value& value) { return write_as(value); }

Result<Value> parse(std::string_view text) { return parse_as<Value>(text); }
Result<OrderedValue> parse_ordered(std::string_view text) { return parse_as<OrderedValue>(text); }

std::string position_suffix(std::string_view text, std::span<const PathStep> path) {
    if (path.empty()) {
        auto first = text.find_first_not_of(" \t\r\n");
        return suffix_at(text, first == std::string_view::npos ? text.size() : first + 1);
    }
    std::size_t consumed = 0;
    CountingIterator begin{text.data(), text.data(), &consumed};
    CountingIterator end{text.data() + text.size(), text.data(), &consumed};
    PathLocator locator(path, consumed);
    nlohmann::json::sax_parse(begin, end, &locator);
    // A path that was never reached is placed at the end of the text.
    return suffix_at(text, locator.found().value_or(text.size()));
}

}  // namespace tarvenol::json
