#pragma once
// What the build-time generators in tools/ write into the core library. Only config/ reads these;
// everything else goes through the packaged asset table and the built-in images.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace tarvenol::embedded {

struct EmbeddedAsset {
    std::string_view key;                  // "/" + path below the packaged content root
    std::span<const std::uint8_t> brotli;  // one Brotli stream of the file
    std::size_t original_size;
};

struct EmbeddedImage {
    int width;
    int height;
    std::span<const std::uint8_t> rgba;  // 8-bit RGBA, row by row from the top, straight alpha
};

extern const std::span<const EmbeddedAsset> packaged_assets;
extern const EmbeddedImage window_icon;
extern const EmbeddedImage tray_image;

}  // namespace tarvenol::embedded
