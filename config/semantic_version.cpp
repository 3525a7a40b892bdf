/*
 * Parses and prints semantic versions. The text is split at the first "+" for build metadata, then
 * at the first "-" for pre-release identifiers, and what remains must be exactly three dotted
 * numbers. text() rebuilds the same form, so a parsed version prints back as its input.
 */
#include "config/semantic_version.hpp"

#include <algorithm>
#include <charconv>

namespace tarvenol {
namespace {

bool is_identifier_char(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-';
}

bool all_digits(std::string_view text) {
    return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

// A numeric part: digits only and no leading zero, so that "01" and "1" cannot both name one version.
bool parse_number(std::string_view text, std::uint64_t& value) {
    if (!all_digits(text) || (text.size() > 1 && text.front() == '0')) return false;
    // from_chars reports a value past 2^64-1 as an error, so an oversized number is refused rather
    // than wrapped.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc{} && end == text.data() + text.size();
}

// Dot-separated, non-empty identifiers; numeric pre-release identifiers carry no leading zero.
bool valid_identifiers(std::string_view text, bool numeric_without_leading_zero) {
    while (true) {
        const auto dot = text.find('.');
        const auto part = text.substr(0, dot);
        // Empty parts catch a leading, trailing or doubled dot, as in "rc..1", and an empty text
        // after "-" or "+".
        if (part.empty() || !std::ranges::all_of(part, is_identifier_char)) return false;
        // Only pre-release identifiers get this check; build metadata such as "001" is accepted.
        if (numeric_without_leading_zero && all_digits(part) && part.size() > 1 && part.front() == '0') return false;
        if (dot == std::string_view::npos) return true;
        text.remove_prefix(dot + 1);
    }
}

}  // namespace

std::string SemanticVersion::text() const {
    std::string out = std::to_string(major) + '.' + std::to_string(minor) + '.' + std::to_string(patch);
    if (!pre.empty()) out += '-' + pre;
    if (!build.empty()) out += '+' + build;
    return out;
}

Result<SemanticVersion> parse_semantic_version(std::string_view text) {
    const auto invalid = [&] { return fail("invalid semantic version \"" + std::string(text) + "\""); };
    SemanticVersion version;
    std::string_view rest = text;

    // Splitting at "+" first lets build metadata contain "-", as in "1.0.0+build-7".
    if (const auto plus = rest.find('+'); plus != std::string_view::npos) {
        version.build = rest.substr(plus + 1);
        if (!valid_identifiers(version.build, false)) return invalid();
        rest = rest.substr(0, plus);
    }
    if (const auto dash = rest.find('-'); dash != std::string_view::npos) {
        version.pre = rest.substr(dash + 1);
        if (!valid_identifiers(version.pre, true)) return invalid();
        rest = rest.substr(0, dash);
    }
    std::uint64_t* const parts[] = {&version.major, &version.minor, &version.patch};
    for (std::size_t i = 0; i < 3; ++i) {
        const auto dot = rest.find('.');
        if ((i < 2) == (dot == std::string_view::npos)) return invalid();
        if (!parse_number(rest.substr(0, dot), *parts[i])) return invalid();
        rest = i < 2 ? rest.substr(dot + 1) : std::string_view{};
    }
    return version;
}

}  // namespace tarvenol
