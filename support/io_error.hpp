#pragma once
#include <string>
#include <system_error>

namespace tarvenol {

// "No such file or directory (os error 2)": the system's message, then the error number.
std::string io_error_text(int error_number);
inline std::string io_error_text(const std::error_code& error) { return io_error_text(error.value()); }

inline constexpr char invalid_utf8_text[] = "stream did not contain valid UTF-8";

}  // namespace tarvenol
