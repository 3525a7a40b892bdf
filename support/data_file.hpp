#pragma once
// Reading and replacing the program's small data files. Nothing else writes data files.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "support/result.hpp"

namespace tarvenol {

// The whole file as UTF-8 text; std::nullopt when it does not exist.
Result<std::optional<std::string>> read_text_file(const std::filesystem::path& path);

// Replaces the file atomically: a temporary file in the same directory is written and flushed to
// disk, renamed over the old one, and the directory is flushed. A crash at any moment leaves the
// old content or the new one, never a torn file.
Result<> replace_file_atomically(const std::filesystem::path& path, std::string_view bytes);

// A file that does not exist counts as removed.
Result<> remove_file_if_present(const std::filesystem::path& path);

}  // namespace tarvenol
