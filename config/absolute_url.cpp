#include "config/absolute_url.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>

#include <boost/url/parse.hpp>
#include <boost/url/url.hpp>

namespace tarvenol {
namespace {

std::string ascii_lower(std::string_view text) {
    std::string out(text);
    std::ranges::transform(out, out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::optional<std::uint16_t> default_port(std::string_view scheme) {
    if (scheme == "http" || scheme == "ws") return 80;
    if (scheme == "https" || scheme == "wss") return 443;
    return std::nullopt;
}

}  // namespace

Result<AbsoluteUrl> parse_absolute_url(std::string_view text) {
    const auto parsed = boost::urls::parse_uri(text);
    if (!parsed) return fail("invalid URL \"" + std::string(text) + "\": " + parsed.error().message());

    // Only scheme and authority are normalised: normalising the path would also decode "%2F".
    boost::urls::url url(*parsed);
    url.normalize_scheme();
    url.normalize_authority();

    AbsoluteUrl result;
    result.text = std::string(text);
    result.scheme = ascii_lower(url.scheme());
    result.host = ascii_lower(url.host());
    result.path = std::string(url.encoded_path());
    result.has_userinfo = url.has_userinfo();
    result.port = default_port(result.scheme);
    // An empty port after ":" means the default, as in a browser. The number is read here because
    // the URL library wraps values past 65535 instead of refusing them.
    if (const std::string_view port = url.port(); url.has_port() && !port.empty()) {
        std::uint16_t number = 0;
        const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), number);
        if (error != std::errc{} || end != port.data() + port.size())
            return fail("invalid URL \"" + std::string(text) + "\": port out of range");
        result.port = number;
    }
    return result;
}

}  // namespace tarvenol
