#pragma once
// Images decoded from the committed PNGs when the program was built.
#include <cstdint>
#include <span>

namespace tarvenol {

struct RgbaImage {
    int width;
    int height;
    std::span<const std::uint8_t> pixels;  // 8-bit RGBA, straight alpha, row by row from the top
};

// icons/128x128.png: 128 by 128, 65,536 bytes. The shell gives it to every window that sets none.
RgbaImage default_window_icon();

// icons/tray.png: 52 by 43, 8,944 bytes; a light check mark on a transparent ground.
RgbaImage tray_icon_image();

}  // namespace tarvenol
