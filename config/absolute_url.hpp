#pragma once
// An absolute URL reduced to what origin decisions need, with scheme and host in the case a
// browser gives them and the port made explicit.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "support/result.hpp"

namespace tarvenol {

struct AbsoluteUrl {
    std::string text;    // as given
    std::string scheme;  // lower case
    std::string host;    // lower case, percent-decoded; IP literals keep their brackets
    // The port in effect: the one written, else the scheme's default (http 80, https 443);
    // none for a scheme without a default that names no port.
    std::optional<std::uint16_t> port;
    std::string path;  // as written (still percent-encoded)
    bool has_userinfo = false;
};

Result<AbsoluteUrl> parse_absolute_url(std::string_view text);

}  // namespace tarvenol
