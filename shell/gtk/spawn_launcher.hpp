#pragma once
// Starts helper programs such as xdg-open: directly (never through a shell), without waiting,
// and reaped from the main loop once they end so none lingers as a zombie.
#include "shell/platform_services.hpp"

namespace tarvenol::gtk {

class SpawnLauncher final : public Launcher {
public:
    // Call on the main thread: the child is reaped by the main loop.
    Result<> launch(const std::vector<std::string>& argv) override;
};

}  // namespace tarvenol::gtk
