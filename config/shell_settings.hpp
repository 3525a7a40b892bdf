#pragma once
// How the shell is told to behave. Most entries are deliberately empty: both windows and the tray
// are created by code, and pages reach native code only through the command bridge.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "config/absolute_url.hpp"

namespace tarvenol {

struct ShellSettings {
    bool defines_windows = false;
    bool defines_tray_icon = false;
    // No policy in release or development builds, so the splash page's inline style sheet applies
    // and no script or style hashes are computed.
    std::optional<std::string> content_security_policy;
    std::vector<std::pair<std::string, std::string>> packaged_page_headers;
    bool has_configured_access_rules = false;  // every rule comes from the application capability
    bool serves_local_files_directly = false;
    bool injects_global_script_object = false;
    bool isolates_bridge = false;
    bool has_facility_settings = false;  // notifications run with their own defaults
    // Where a development build loads the packaged pages from; also an allowed origin.
    AbsoluteUrl development_server_address;
    // Relative to the project folder; tools/CMakeLists.txt packs exactly these.
    std::vector<std::string> packaged_content_sources;
    // Inputs of the application bundle; the program reads none of them at run time.
    std::vector<std::string> application_icon_files;
    bool has_separate_dock_icon = false;
};

}  // namespace tarvenol
