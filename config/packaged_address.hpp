#pragma once
// Where the packaged asset table is served, and where the splash window starts.
#include <string>
#include <string_view>

#include "config/page_origin.hpp"

namespace tarvenol::packaged {

// The custom URI scheme the shell registers for the packaged asset table.
inline constexpr char scheme[] = "tarvenol";
inline constexpr char host[] = "localhost";
inline constexpr char origin[] = "tarvenol://localhost";
inline constexpr char root_url[] = "tarvenol://localhost/";
// The splash window's start page, as a key of the table.
inline constexpr char splash_page_key[] = "/index.html";

enum class BuildFlavour { Release, Development };
BuildFlavour current_build_flavour();

// A release build starts the splash window on the packaged page; a development build loads the
// same page from the development server instead ("http://localhost:3000/index.html").
std::string splash_start_url(BuildFlavour flavour = current_build_flavour());

// True when a page URL lies under the packaged-asset address (scheme and host compared as a
// browser does); such a page is local to the access check.
bool is_packaged_url(std::string_view url);

// The origin the access check is given for a page currently at `url`.
PageOrigin page_origin_for_url(std::string_view url);

}  // namespace tarvenol::packaged
