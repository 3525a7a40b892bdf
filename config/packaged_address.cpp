/*
 * Chooses the splash window's start address by build flavour, and tells packaged-asset pages from
 * remote ones by their parsed scheme, host and user information.
 */
#include "config/packaged_address.hpp"

#include <boost/url/parse.hpp>
#include <boost/url/url.hpp>

#include "build_settings.hpp"
#include "config/absolute_url.hpp"
#include "config/identity.hpp"

namespace tarvenol::packaged {

BuildFlavour current_build_flavour() {
    return build::development_build ? BuildFlavour::Development : BuildFlavour::Release;
}

std::string splash_start_url(BuildFlavour flavour) {
    const std::string_view base =
        flavour == BuildFlavour::Development ? identity::development_server_address : root_url;
    // Both bases are constants that parse; the key is resolved against them like a link would be.
    boost::urls::url resolved;
    boost::urls::resolve(boost::urls::parse_uri(base).value(),
                         boost::urls::parse_relative_ref(std::string_view(splash_page_key).substr(1)).value(), resolved)
        .value();
    return std::string(resolved.buffer());
}

bool is_packaged_url(std::string_view url) {
    const auto parsed = parse_absolute_url(url);
    // An unparsable URL counts as remote, as does one carrying user information.
    return parsed && parsed->scheme == scheme && parsed->host == host && !parsed->has_userinfo;
}

PageOrigin page_origin_for_url(std::string_view url) {
    return {is_packaged_url(url) ? PageOrigin::Kind::Local : PageOrigin::Kind::Remote, std::string(url)};
}

}  // namespace tarvenol::packaged
