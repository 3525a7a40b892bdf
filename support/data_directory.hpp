#pragma once
#include <filesystem>
#include <optional>
#include <string_view>

#include "support/result.hpp"

namespace tarvenol {

// The per-user application data directory. It is created, with its parents, every time a file
// in it is resolved, so a directory removed while the program runs comes back on the next write.
class DataDirectory {
public:
    // $XDG_DATA_HOME (or ~/.local/share) joined with the bundle identifier; none when no home is known.
    static DataDirectory for_current_user();
    explicit DataDirectory(std::optional<std::filesystem::path> directory) : m_directory(std::move(directory)) {}

    // "unknown path" without a home directory; the I/O error text when it cannot be created.
    Result<std::filesystem::path> ensure() const;
    Result<std::filesystem::path> resolve(std::string_view file_name) const;

    const std::optional<std::filesystem::path>& directory() const { return m_directory; }

private:
    std::optional<std::filesystem::path> m_directory;
};

}  // namespace tarvenol
