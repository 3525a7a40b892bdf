#pragma once
// The check every page call passes before any command or shell operation runs.
#include <string>
#include <string_view>
#include <vector>

#include "config/access_table.hpp"
#include "config/page_origin.hpp"
#include "support/result.hpp"

namespace tarvenol {

// "Command <name> not allowed by ACL", with the name exactly as the page called it.
std::string access_refusal_text(std::string_view command);

// The grants that let this call through, or the refusal text. A denial that matches refuses even
// when a grant matches too; a command the table does not know is refused like any other.
Result<std::vector<const Grant*>> check_access(const AccessTable& table, std::string_view command,
                                               std::string_view window_label, std::string_view webview_label,
                                               const PageOrigin& origin);

}  // namespace tarvenol
