#pragma once
// A remote origin pattern of the access rules, in URL Pattern string form with a host and port
// written out and any path: "https://app.example.com/*", "http://localhost:3000/*".
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "config/absolute_url.hpp"
#include "support/result.hpp"

namespace tarvenol {

class OriginPattern {
public:
    // Accepts only patterns of this form (scheme, exact host, optional port, path "/*"); any other
    // pattern syntax is refused rather than matched loosely.
    static Result<OriginPattern> parse(std::string_view text);

    // True for a page URL of the same scheme, host and port, whatever its path, query or fragment.
    // A URL with user information never matches.
    bool matches(const AbsoluteUrl& page) const;

    const std::string& text() const { return m_text; }

private:
    std::string m_text;
    std::string m_scheme;
    std::string m_host;
    std::optional<std::uint16_t> m_port;
};

}  // namespace tarvenol
