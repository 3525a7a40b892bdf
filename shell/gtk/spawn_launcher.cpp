#include "shell/gtk/spawn_launcher.hpp"

#include <csignal>
#include <spawn.h>

#include <glib.h>

#include "support/io_error.hpp"

extern char** environ;

namespace tarvenol::gtk {
namespace {

class SpawnAttributes {
public:
    SpawnAttributes() { posix_spawnattr_init(&m_attributes); }
    ~SpawnAttributes() { posix_spawnattr_destroy(&m_attributes); }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;
    posix_spawnattr_t* get() { return &m_attributes; }

private:
    posix_spawnattr_t m_attributes;
};

// Signals this process ignores (GLib ignores SIGPIPE) or blocks would stay so in the child across
// exec; the browser it starts should begin with the defaults.
void reset_signals(SpawnAttributes& attributes) {
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(attributes.get(), &all);
    posix_spawnattr_setsigmask(attributes.get(), &none);
    posix_spawnattr_setflags(attributes.get(), POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
}

void forget_child(GPid pid, gint, gpointer) { g_spawn_close_pid(pid); }

}  // namespace

Result<> SpawnLauncher::launch(const std::vector<std::string>& argv) {
    if (argv.empty()) return fail(io_error_text(ENOENT));
    std::vector<char*> arguments;
    for (const auto& argument : argv) arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);

    SpawnAttributes attributes;
    reset_signals(attributes);
    // posix_spawnp reports a failed exec (not found, not executable) as its own result, so the
    // caller gets the system's error number rather than a child that exits 127.
    pid_t pid = 0;
    if (int error = posix_spawnp(&pid, arguments[0], nullptr, attributes.get(), arguments.data(), environ); error != 0)
        return fail(io_error_text(error));
    g_child_watch_add(pid, &forget_child, nullptr);
    return {};
}

}  // namespace tarvenol::gtk
