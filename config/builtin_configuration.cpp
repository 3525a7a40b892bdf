/*
 * Assembles the built-in configuration from fixed constants. It parses the development server
 * address and the version and resolves the access rules, then fills in the shell settings, the
 * assets and the window icon.
 */
#include "config/builtin_configuration.hpp"

#include "config/identity.hpp"

namespace tarvenol {
namespace {

ShellSettings shell_settings(AbsoluteUrl development_server) {
    ShellSettings settings;
    settings.development_server_address = std::move(development_server);
    settings.packaged_content_sources = {"./wrapper", "../public/logo.png",
                                         "../public/fonts/PeydaWebFaNum-Regular.woff2",
                                         "../public/fonts/PeydaWebFaNum-SemiBold.woff2"};
    settings.application_icon_files = {"icons/128x128.png", "icons/128x128@2x.png", "icons/512x512.png",
                                       "icons/icon.ico"};
    return settings;
}

}  // namespace

Result<BuiltinConfiguration> build_builtin_configuration() {
    // Steps run in a fixed order; the first failure returns its message and nothing after it runs.
    auto development_server = parse_absolute_url(identity::development_server_address);
    if (!development_server) return fail(development_server.error());
    auto version = parse_semantic_version(identity::version_text);
    if (!version) return fail(version.error());
    auto access = resolve_access_table(application_access_rules());
    if (!access) return fail(access.error());

    // The same product name fills both identity and package; the version text stays raw in the
    // identity and is parsed in the package.
    return BuiltinConfiguration{
        {identity::product_name, identity::version_text, identity::bundle_identifier},
        {identity::product_name, std::move(*version)},
        shell_settings(std::move(*development_server)),
        std::move(*access),
        packaged_assets(),
        default_window_icon(),
    };
}

}  // namespace tarvenol
