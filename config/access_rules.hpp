#pragma once
// The access rules as declared: named permissions in groups, and the one capability that binds
// some of them to the two windows and the allowed page origins. access_table.hpp resolves them.
#include <optional>
#include <string>
#include <vector>

namespace tarvenol {

struct Permission {
    std::string identifier;          // unique within its group
    std::vector<std::string> allow;  // command names as a page calls them
    std::vector<std::string> deny;   // a denial beats any allowance
};

struct PermissionGroup {
    std::string name;
    std::vector<Permission> permissions;
    // Permission identifiers of this group, or references "<group>:default" to other default sets.
    std::optional<std::vector<std::string>> default_set;
};

struct Capability {
    std::string identifier;
    std::vector<std::string> window_patterns;
    std::vector<std::string> webview_patterns;
    bool local_pages = false;
    std::vector<std::string> remote_origins;  // URL Pattern strings, in order
    // "<group>:default", "<group>:<permission>", or a bare identifier of the program's own group.
    std::vector<std::string> permissions;
};

struct AccessRules {
    std::vector<PermissionGroup> groups;
    std::string own_group;  // the program's own permissions; empty if it declared none
    Capability capability;
};

// The program's rules: every shell area, the notification facility, the program's two permissions,
// and the application capability for the configured production host and development machine.
AccessRules application_access_rules();

}  // namespace tarvenol
