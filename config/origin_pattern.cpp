/*
 * Turns an access-rule origin pattern into a scheme, a host and an optional port, refusing any
 * other pattern form. It matches a page URL by comparing exactly those three parts.
 */
#include "config/origin_pattern.hpp"

namespace tarvenol {

Result<OriginPattern> OriginPattern::parse(std::string_view text) {
    const auto unsupported = [&](std::string_view why) {
        return fail("unsupported origin pattern \"" + std::string(text) + "\": " + std::string(why));
    };
    auto url = parse_absolute_url(text);
    if (!url) return unsupported(url.error());
    if (url->path != "/*") return unsupported("the path must be \"/*\"");
    if (url->has_userinfo) return unsupported("user information is not allowed");
    if (url->host.empty() || url->host.find_first_of("*{}()?+") != std::string::npos)
        return unsupported("the host must be written out");

    OriginPattern pattern;
    pattern.m_text = std::string(text);
    pattern.m_scheme = std::move(url->scheme);
    pattern.m_host = std::move(url->host);
    pattern.m_port = url->port;
    return pattern;
}

bool OriginPattern::matches(const AbsoluteUrl& page) const {
    // Ports compare as optionals: a pattern without a port matches only pages whose URL gives none
    // either.
    return !page.has_userinfo && page.scheme == m_scheme && page.host == m_host && page.port == m_port;
}

}  // namespace tarvenol
