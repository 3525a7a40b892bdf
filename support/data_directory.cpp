/*
 * Finds and creates the per-user data directory. for_current_user joins the platform's data base
 * (Application Support on macOS, otherwise XDG_DATA_HOME or ~/.local/share) with the bundle
 * identifier. ensure creates the directory and its parents on every call, and resolve joins a file
 * name to the result.
 */
#include "support/data_directory.hpp"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "config/identity.hpp"
#include "support/io_error.hpp"

namespace tarvenol {
namespace {

std::optional<std::filesystem::path> home_directory() {
    // An unset or empty HOME falls back to the password database entry for the real user id.
    if (const char* home = std::getenv("HOME"); home && *home) return std::filesystem::path(home);
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir && *entry->pw_dir)
        return std::filesystem::path(entry->pw_dir);
    return std::nullopt;
}

std::optional<std::filesystem::path> user_data_base() {
#if defined(__APPLE__)
    if (auto home = home_directory()) return *home / "Library" / "Application Support";
    return std::nullopt;
#else
    // An XDG variable that is not an absolute path is invalid and must be ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') return std::filesystem::path(xdg);
    if (auto home = home_directory()) return *home / ".local" / "share";
    return std::nullopt;
#endif
}

// mkdir -p with mode 0777 under the umask; an existing directory is fine.
Result<> make_directories(const std::filesystem::path& directory) {
    std::string partial;
    const std::string text = directory.string();
    // Each '/' after the first character, and the end of the text, closes one prefix to create:
    // "/a/b" tries "/a" and then "/a/b"; starting at index 1 skips the root.
    for (std::size_t i = 1; i <= text.size(); ++i) {
        if (i != text.size() && text[i] != '/') continue;
        partial = text.substr(0, i);
        // EEXIST is also reported when a plain file has the name, so the stat below checks that
        // the whole path really is a directory.
        if (::mkdir(partial.c_str(), 0777) == 0 || errno == EEXIST) continue;
        return fail(io_error_text(errno));
    }
    struct stat info{};
    if (::stat(text.c_str(), &info) != 0) return fail(io_error_text(errno));
    if (!S_ISDIR(info.st_mode)) return fail(io_error_text(EEXIST));
    return {};
}

}  // namespace

DataDirectory DataDirectory::for_current_user() {
    if (auto base = user_data_base()) return DataDirectory(*base / identity::bundle_identifier);
    return DataDirectory(std::nullopt);
}

Result<std::filesystem::path> DataDirectory::ensure() const {
    if (!m_directory) return fail("unknown path");
    if (auto created = make_directories(*m_directory); !created) return fail(created.error());
    return *m_directory;
}

Result<std::filesystem::path> DataDirectory::resolve(std::string_view file_name) const {
    auto directory = ensure();
    if (!directory) return fail(directory.error());
    // file_name should be relative, because std::filesystem's operator/ replaces the directory
    // when it is given an absolute path.
    return *directory / file_name;
}

}  // namespace tarvenol
