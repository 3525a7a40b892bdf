/*
 * Presents the two embedded images as RgbaImage values holding their size and a view of their RGBA
 * bytes.
 */
#include "config/builtin_images.hpp"

#include "config/embedded_files.hpp"

namespace tarvenol {

RgbaImage default_window_icon() {
    const auto& image = embedded::window_icon;
    return {image.width, image.height, image.rgba};
}

RgbaImage tray_icon_image() {
    const auto& image = embedded::tray_image;
    return {image.width, image.height, image.rgba};
}

}  // namespace tarvenol
