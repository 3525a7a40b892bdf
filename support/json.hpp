#pragma once
// The program's JSON conventions: compact UTF-8 output with keys in declared order, typed decoding
// of records that ignores unknown keys, and reader errors that say what was wrong and where.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/result.hpp"

namespace tarvenol::json {

using Value = nlohmann::json;                 // objects iterate in ascending byte order of their keys
using OrderedValue = nlohmann::ordered_json;  // objects iterate in document (or insertion) order

// A record field bound to a member, so one table both decodes and encodes the record.
template <class R>
struct Field {
    std::string_view key;
    std::variant<std::string R::*, bool R::*, std::int64_t R::*, std::optional<std::string> R::*> member;
};

template <class R>
struct RecordSchema {
    std::string_view name;  // used in messages: "expected struct <name>"
    std::span<const Field<R>> fields;
};

// Where a decoding fault was found, so a file reader can point at it.
struct DecodeFault {
    enum class Place { Record, Field, MissingField };
    std::string message;
    Place place = Place::Record;
    std::string key;  // the field's key for Place::Field
};

// "integer `5`", "string \"x\"", "map", ... as reader messages describe a value.
template <class J>
std::string describe(const J& value);

// Decodes one field value; the error is the reader's description of the fault.
template <class J>
Result<std::string> decode_string(const J& value);
template <class J>
Result<std::int64_t> decode_int64(const J& value);

// Object entries are decoded in the value's own iteration order (byte order of keys for Value,
// document order for OrderedValue), unknown keys skipped; only then are missing required fields
// reported, in declared order. An array of the field values in declared order is accepted too.
template <class R, class J>
std::expected<R, DecodeFault> decode_record(const J& value, const RecordSchema<R>& schema);

template <class R>
OrderedValue encode_record(const R& record, const RecordSchema<R>& schema);

// Compact UTF-8: no spaces, no line breaks, non-ASCII text unescaped.
Result<std::string> write_compact(const OrderedValue& value);
Result<std::string> write_compact(const Value& value);

// Parses a whole document; syntax errors read "<description> at line <L> column <C>".
Result<Value> parse(std::string_view text);
Result<OrderedValue> parse_ordered(std::string_view text);

// A step into a document: an array index or an object member name.
using PathStep = std::variant<std::size_t, std::string>;

// " at line <L> column <C>" for the end of the value at `path` (the first character of the
// document for an empty path); used to place decoding faults found after parsing.
std::string position_suffix(std::string_view text, std::span<const PathStep> path);

}  // namespace tarvenol::json

#include "support/json_record.inl"
