/*
 * Opens update links in the browser, but only links whose text begins with one of the three https
 * prefixes built from the site domain.
 */
#include "services/desktop_update_url.hpp"

#include <algorithm>

#include "build_settings.hpp"

namespace tarvenol {

std::array<std::string, 3> trusted_update_url_prefixes() {
    const std::string domain = build::site_domain;
    return {"https://" + domain + "/", "https://www." + domain + "/", "https://downloads." + domain + "/"};
}

bool is_trusted_update_url(std::string_view url) {
    // The prefixes are built once, on the first call, and reused after that.
    static const auto prefixes = trusted_update_url_prefixes();
    return std::ranges::any_of(prefixes, [&](const std::string& prefix) { return url.starts_with(prefix); });
}

Result<> open_desktop_update_url(Launcher& launcher, const std::string& url) {
    // A URL that fails the check never reaches the launcher.
    if (!is_trusted_update_url(url)) return fail(desktop_update_url_is_not_trusted);
    return launcher.launch({browser_opener_program, url});
}

}  // namespace tarvenol
