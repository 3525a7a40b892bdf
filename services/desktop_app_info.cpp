#include "services/desktop_app_info.hpp"

#include "build_settings.hpp"
#include "config/identity.hpp"

namespace tarvenol {

// Both values come from build-time constants, so every call returns the same pair.
DesktopAppInfo get_desktop_app_info() { return {build::platform_name, identity::version_text}; }

}  // namespace tarvenol
