#pragma once
#include <string>

#include "support/json.hpp"

namespace tarvenol {

struct DesktopAppInfo {
    std::string platform;  // the system the program runs on, so the page offers the right download
    std::string version;

    friend bool operator==(const DesktopAppInfo&, const DesktopAppInfo&) = default;
};

inline constexpr json::Field<DesktopAppInfo> desktop_app_info_fields[] = {
    {"platform", &DesktopAppInfo::platform},
    {"version", &DesktopAppInfo::version},
};
inline constexpr json::RecordSchema<DesktopAppInfo> desktop_app_info_schema{"DesktopAppInfo", desktop_app_info_fields};

DesktopAppInfo get_desktop_app_info();

}  // namespace tarvenol
