#pragma once
#include <expected>
#include <string>

namespace tarvenol {

// Every fallible operation answers with its value or the exact error text a page would receive.
template <class T = void>
using Result = std::expected<T, std::string>;

// g++ 12 lacks the monadic members of std::expected (transform, and_then): test and unwrap.
inline std::unexpected<std::string> fail(std::string text) { return std::unexpected(std::move(text)); }

}  // namespace tarvenol
