#pragma once
// The access rules resolved into one entry per command name. Built once with the built-in
// configuration and only read afterwards.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "config/access_rules.hpp"
#include "config/origin_pattern.hpp"
#include "config/page_origin.hpp"
#include "support/result.hpp"

namespace tarvenol {

// One allowed (or denied) way of calling one command. No grant of this program carries a scope.
struct Grant {
    PageOrigin::Kind origin = PageOrigin::Kind::Local;
    std::optional<OriginPattern> origin_pattern;  // set for remote grants only
    std::vector<std::string> window_patterns;
    std::vector<std::string> webview_patterns;
};

using GrantTable = std::map<std::string, std::vector<Grant>, std::less<>>;

struct AccessTable {
    GrantTable allowed;
    GrantTable denied;
    // Once the program declares permissions of its own, its commands are checked like shell
    // operations; without them only "plugin:" calls would be.
    bool has_own_permissions = false;
};

// Fails on a reference to a group, default set or permission that does not exist, on a cycle of
// default sets, and on an origin pattern of a form the check cannot match.
Result<AccessTable> resolve_access_table(const AccessRules& rules);

}  // namespace tarvenol
