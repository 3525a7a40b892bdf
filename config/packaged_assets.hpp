#pragma once
// The packaged asset table: the splash page, its fonts and the logo, Brotli-compressed into the
// program when it is built.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tarvenol {

struct PackagedAsset {
    std::string_view key;                  // "/index.html", "/logo.png", ...
    std::span<const std::uint8_t> stored;  // one Brotli stream of the file
};

struct ServedAsset {
    std::string key;           // the key that answered
    std::string content_type;  // no content security policy goes with it
    std::string body;
};

// Every entry, in a fixed order.
std::span<const PackagedAsset> packaged_assets();

// The content under exactly this key, decompressed anew on each call; nothing for an unknown key.
std::optional<std::string> lookup_packaged_asset(std::string_view key);

// Answers a request of the packaged-asset address for `request_path` (the URL's path, still
// percent-encoded): drops one trailing "/", decodes, then tries the path, the path + ".html", the
// path + "/index.html" and finally the splash page. Nothing only if the table lost its splash page.
std::optional<ServedAsset> serve_packaged_asset(std::string_view request_path);

// The content type served for a key, from its file extension.
std::string_view packaged_content_type(std::string_view key);

}  // namespace tarvenol
