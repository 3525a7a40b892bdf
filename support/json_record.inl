// Template definitions for support/json.hpp.
#include <limits>

namespace tarvenol::json {

template <class J>
std::string describe(const J& value) {
    switch (value.type()) {
    case J::value_t::null: return "null";
    case J::value_t::boolean: return std::string("boolean `") + (value.template get<bool>() ? "true" : "false") + "`";
    case J::value_t::number_integer:
    case J::value_t::number_unsigned: return "integer `" + value.dump() + "`";
    case J::value_t::number_float: return "floating point `" + value.dump() + "`";
    case J::value_t::string: return "string " + value.dump();
    case J::value_t::array: return "sequence";
    case J::value_t::object: return "map";
    default: return "value";
    }
}

template <class J>
Result<std::string> decode_string(const J& value) {
    if (!value.is_string()) return fail("invalid type: " + describe(value) + ", expected a string");
    return value.template get<std::string>();
}

template <class J>
Result<bool> decode_bool(const J& value) {
    if (!value.is_boolean()) return fail("invalid type: " + describe(value) + ", expected a boolean");
    return value.template get<bool>();
}

template <class J>
Result<std::int64_t> decode_int64(const J& value) {
    if (value.is_number_unsigned()) {
        auto number = value.template get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return fail("invalid value: " + describe(value) + ", expected i64");
        return static_cast<std::int64_t>(number);
    }
    if (value.is_number_integer()) return value.template get<std::int64_t>();
    return fail("invalid type: " + describe(value) + ", expected i64");
}

template <class J>
Result<std::optional<std::string>> decode_optional_string(const J& value) {
    if (value.is_null()) return std::optional<std::string>{};
    auto text = decode_string(value);
    if (!text) return fail(text.error());
    return std::optional<std::string>(std::move(*text));
}

namespace detail {

template <class R, class J>
Result<> assign_field(R& record, const Field<R>& field, const J& value) {
    return std::visit(
        [&](auto member) -> Result<> {
            using M = std::remove_reference_t<decltype(record.*member)>;
            Result<M> decoded = [&] {
                if constexpr (std::is_same_v<M, std::string>) return decode_string(value);
                else if constexpr (std::is_same_v<M, bool>) return decode_bool(value);
                else if constexpr (std::is_same_v<M, std::int64_t>) return decode_int64(value);
                else return decode_optional_string(value);
            }();
            if (!decoded) return fail(decoded.error());
            record.*member = std::move(*decoded);
            return {};
        },
        field.member);
}

template <class R>
bool is_optional(const Field<R>& field) {
    return std::holds_alternative<std::optional<std::string> R::*>(field.member);
}

}  // namespace detail

template <class R, class J>
std::expected<R, DecodeFault> decode_record(const J& value, const RecordSchema<R>& schema) {
    using Place = DecodeFault::Place;
    R record{};
    const std::size_t count = schema.fields.size();
    if (value.is_array()) {
        const auto expected_text = "struct " + std::string(schema.name) + " with " + std::to_string(count) +
                                   (count == 1 ? " element" : " elements");
        for (std::size_t i = 0; i < count; ++i) {
            if (i >= value.size())
                return std::unexpected(DecodeFault{"invalid length " + std::to_string(value.size()) +
                                                   ", expected " + expected_text});
            if (auto assigned = detail::assign_field(record, schema.fields[i], value[i]); !assigned)
                return std::unexpected(DecodeFault{assigned.error(), Place::Field, std::string(schema.fields[i].key)});
        }
        if (value.size() > count)
            return std::unexpected(DecodeFault{"invalid length " + std::to_string(value.size()) +
                                               ", expected fewer elements in array"});
        return record;
    }
    if (!value.is_object())
        return std::unexpected(
            DecodeFault{"invalid type: " + describe(value) + ", expected struct " + std::string(schema.name)});

    std::vector<bool> seen(count, false);
    for (auto it = value.begin(); it != value.end(); ++it) {
        for (std::size_t i = 0; i < count; ++i) {
            if (schema.fields[i].key != it.key()) continue;
            if (auto assigned = detail::assign_field(record, schema.fields[i], it.value()); !assigned)
                return std::unexpected(DecodeFault{assigned.error(), Place::Field, it.key()});
            seen[i] = true;
            break;
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (!seen[i] && !detail::is_optional(schema.fields[i]))
            return std::unexpected(DecodeFault{"missing field `" + std::string(schema.fields[i].key) + "`",
                                               Place::MissingField});
    }
    return record;
}

template <class R>
OrderedValue encode_record(const R& record, const RecordSchema<R>& schema) {
    OrderedValue object = OrderedValue::object();
    for (const auto& field : schema.fields) {
        std::visit(
            [&](auto member) {
                const auto& value = record.*member;
                using M = std::remove_cvref_t<decltype(value)>;
                if constexpr (std::is_same_v<M, std::optional<std::string>>)
                    object[std::string(field.key)] = value ? OrderedValue(*value) : OrderedValue(nullptr);
                else
                    object[std::string(field.key)] = value;
            },
            field.member);
    }
    return object;
}

}  // namespace tarvenol::json
