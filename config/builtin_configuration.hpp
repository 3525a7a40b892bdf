#pragma once
// The one value, fixed when the program is built, that tells the shell who the application is, how
// to behave, which calls to allow and what to serve. Built once per process, then only read.
#include <span>
#include <string>

#include "config/access_table.hpp"
#include "config/builtin_images.hpp"
#include "config/packaged_assets.hpp"
#include "config/semantic_version.hpp"
#include "config/shell_settings.hpp"
#include "support/result.hpp"

namespace tarvenol {

struct Identity {
    std::string product_name;
    std::string version;
    std::string bundle_identifier;
};

struct PackageInfo {
    std::string name;
    SemanticVersion version;
};

struct BuiltinConfiguration {
    Identity identity;
    PackageInfo package;
    ShellSettings shell;
    AccessTable access;
    std::span<const PackagedAsset> assets;
    RgbaImage default_window_icon;
};

// Fails only if a constant (the development server address, the version) stops parsing or the
// access rules stop resolving. Runs on the configuration thread, see configuration_thread.hpp.
Result<BuiltinConfiguration> build_builtin_configuration();

}  // namespace tarvenol
