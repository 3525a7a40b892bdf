/*
 * Checks record decoding and encoding against a field table. A schema lists Sample's fields with
 * member pointers, and decode_record accepts either an object keyed by name or an array in field
 * order. A failed decode carries one message, for the first fault found. position_suffix maps a
 * path of array indexes and keys back to a line and column in the source text.
 */
#include <gtest/gtest.h>

#include "support/json.hpp"

namespace tarvenol::json {
namespace {

struct Sample {
    std::string id;
    bool flag = false;
    std::int64_t when = 0;
    std::optional<std::string> note;
};

// This order is both the array element order when decoding and the key order when encoding.
constexpr Field<Sample> sample_fields[] = {
    {"id", &Sample::id}, {"flag", &Sample::flag}, {"when", &Sample::when}, {"note", &Sample::note}};
constexpr RecordSchema<Sample> sample_schema{"Sample", sample_fields};

// Dereferences the parse without checking it, so every case text must be valid JSON.
std::string decode_error(std::string_view text) {
    auto decoded = decode_record(*parse(text), sample_schema);
    return decoded ? "ok" : decoded.error().message;
}

TEST(JsonRecord, DecodesObjectsAndArraysAndReportsTheFirstFault) {
    // Unknown keys are ignored and null fills the optional. Integers must fit in signed 64 bits,
    // so -9223372036854775808 passes and 9223372036854775808 fails. Numbers written as floats fail
    // even when whole, and 1e3 is shown as 1000.0. A short array reports the four elements the
    // schema expects, while a long one reports that fewer were expected.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {R"({"id":"a","flag":true,"when":5,"extra":[1]})", "ok"},
        {R"(["a",false,-9223372036854775808,null])", "ok"},
        {R"({"id":"a","flag":true,"when":9223372036854775807,"note":null})", "ok"},
        {R"({"id":"a","flag":true,"when":9223372036854775808})",
         "invalid value: integer `9223372036854775808`, expected i64"},
        {R"({"id":"a","flag":true,"when":1.0})", "invalid type: floating point `1.0`, expected i64"},
        {R"({"id":"a","flag":true,"when":1e3})", "invalid type: floating point `1000.0`, expected i64"},
        {R"({"id":5,"flag":true,"when":1})", "invalid type: integer `5`, expected a string"},
        {R"({"id":null,"flag":true,"when":1})", "invalid type: null, expected a string"},
        {R"({"flag":true,"when":1,"note":7})", "invalid type: integer `7`, expected a string"},
        // Present entries are decoded in key order before missing fields are looked for.
        {R"({"when":"x","flag":"y"})", "invalid type: string \"y\", expected a boolean"},
        {R"({"when":1})", "missing field `id`"},
        {R"({"id":"a","when":1})", "missing field `flag`"},
        {R"(["a",true])", "invalid length 2, expected struct Sample with 4 elements"},
        {R"(["a",true,1,null,0])", "invalid length 5, expected fewer elements in array"},
        {R"("a")", "invalid type: string \"a\", expected struct Sample"},
    };
    for (auto [text, expected] : cases) EXPECT_EQ(decode_error(text), expected) << text;
}

TEST(JsonRecord, EncodesCompactlyInDeclaredOrderWithUnescapedText) {
    // Non-ASCII text is written as is, while the quotes and the newline are escaped.
    Sample sample{"یادآوری \"x\"\n", true, -3, std::nullopt};
    EXPECT_EQ(*write_compact(encode_record(sample, sample_schema)),
              "{\"id\":\"یادآوری \\\"x\\\"\\n\",\"flag\":true,\"when\":-3,\"note\":null}");
}

TEST(JsonReader, PlacesSyntaxAndDecodingFaults) {
    // Only the start and end of the message are checked, so the wording in between may vary.
    EXPECT_EQ(parse("[1,\n2").error().substr(0, 19), "syntax error while ");
    EXPECT_TRUE(parse("[1,\n2").error().ends_with(" at line 2 column 1")) << parse("[1,\n2").error();

    const std::string text = "[{\"id\":\"a\"},\n {\"id\": 12,\"flag\":true}]";
    // Index 1 then key "id" picks the 12 on the second line, placed at column 10.
    const PathStep field[] = {std::size_t{1}, std::string("id")};
    EXPECT_EQ(position_suffix(text, field), " at line 2 column 10");
    const PathStep record[] = {std::size_t{0}};
    EXPECT_EQ(position_suffix(text, record), " at line 1 column 11");
    // An empty path places the whole document, here at column 3 after two leading blanks.
    EXPECT_EQ(position_suffix("  {}", {}), " at line 1 column 3");
}

}  // namespace
}  // namespace tarvenol::json
