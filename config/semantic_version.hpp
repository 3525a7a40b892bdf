#pragma once
// A semantic version (major.minor.patch[-pre][+build]) as the package information carries it.
#include <cstdint>
#include <string>
#include <string_view>

#include "support/result.hpp"

namespace tarvenol {

struct SemanticVersion {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::string pre;    // pre-release identifiers after "-", empty when none
    std::string build;  // build metadata after "+", empty when none

    std::string text() const;
    friend bool operator==(const SemanticVersion&, const SemanticVersion&) = default;
};

Result<SemanticVersion> parse_semantic_version(std::string_view text);

}  // namespace tarvenol
