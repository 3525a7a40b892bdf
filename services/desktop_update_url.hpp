#pragma once
#include <array>
#include <string>
#include <string_view>

#include "shell/platform_services.hpp"
#include "support/result.hpp"

namespace tarvenol {

inline constexpr char desktop_update_url_is_not_trusted[] = "desktop_update_url_is_not_trusted";

// The program that hands a URL to the user's default browser.
#if defined(__APPLE__)
inline constexpr char browser_opener_program[] = "open";
#else
inline constexpr char browser_opener_program[] = "xdg-open";
#endif

// "https://<host>/" for the site domain, its www host and its downloads host, in that order. The
// production web-app host is deliberately not among them.
std::array<std::string, 3> trusted_update_url_prefixes();

// A plain byte-for-byte prefix test: no trimming, no case folding, no URL parsing. Each prefix
// ends with "/", so the host of a trusted URL is exactly one of the three.
bool is_trusted_update_url(std::string_view url);

// Starts the browser opener with the URL as its only argument and does not wait for it.
Result<> open_desktop_update_url(Launcher& launcher, const std::string& url);

}  // namespace tarvenol
