#pragma once
// The application's identity. Code that needs the product name or identifier uses these literals.

namespace tarvenol::identity {

inline constexpr char product_name[] = "Tarvenol";
inline constexpr char version_text[] = "0.1.2";
inline constexpr char bundle_identifier[] = "com.tarvenol.dev";
inline constexpr char development_server_address[] = "http://localhost:3000/";

}  // namespace tarvenol::identity
