/*
 * Decides whether a page call may proceed. One matcher per call tests a grant by origin kind,
 * remote origin pattern and window or web view label. Denials are checked before allowances. A
 * call with no matching grant is refused unless it is a non-"plugin:" command and the table has no
 * permissions of the program's own.
 */
#include "config/access_check.hpp"

#include <fnmatch.h>

#include <algorithm>
#include <optional>

#include "config/absolute_url.hpp"

namespace tarvenol {
namespace {

// Shell-style glob against the whole label.
bool label_matches(const std::vector<std::string>& patterns, std::string_view label) {
    // fnmatch runs with no flags, so '*' also matches '/' and a leading '.'; a pattern without
    // wildcards such as "main" matches only the label "main".
    const std::string text(label);
    return std::ranges::any_of(patterns,
                               [&](const std::string& pattern) { return fnmatch(pattern.c_str(), text.c_str(), 0) == 0; });
}

class CallMatcher {
public:
    CallMatcher(std::string_view window_label, std::string_view webview_label, const PageOrigin& origin)
        : m_window_label(window_label), m_webview_label(webview_label), m_origin(origin) {
        // A remote URL that does not parse matches no remote grant.
        if (origin.kind == PageOrigin::Kind::Remote)
            if (auto url = parse_absolute_url(origin.url)) m_url = std::move(*url);
    }

    bool operator()(const Grant& grant) const {
        if (grant.origin != m_origin.kind) return false;
        // A remote grant needs both a parsed page URL and an origin pattern that accepts it;
        // lacking either, the grant fails here.
        if (grant.origin == PageOrigin::Kind::Remote &&
            !(m_url && grant.origin_pattern && grant.origin_pattern->matches(*m_url)))
            return false;
        // Either label list is enough. An empty list matches nothing, so with the application's
        // empty web view patterns only the window label counts.
        return label_matches(grant.window_patterns, m_window_label) ||
               label_matches(grant.webview_patterns, m_webview_label);
    }

private:
    std::string_view m_window_label;
    std::string_view m_webview_label;
    const PageOrigin& m_origin;
    std::optional<AbsoluteUrl> m_url;
};

bool is_shell_operation(std::string_view command) { return command.starts_with("plugin:"); }

}  // namespace

std::string access_refusal_text(std::string_view command) {
    return "Command " + std::string(command) + " not allowed by ACL";
}

Result<std::vector<const Grant*>> check_access(const AccessTable& table, std::string_view command,
                                               std::string_view window_label, std::string_view webview_label,
                                               const PageOrigin& origin) {
    const CallMatcher matches(window_label, webview_label, origin);

    if (const auto denied = table.denied.find(command);
        denied != table.denied.end() && std::ranges::any_of(denied->second, matches))
        return fail(access_refusal_text(command));

    std::vector<const Grant*> granted;
    if (const auto allowed = table.allowed.find(command); allowed != table.allowed.end())
        for (const Grant& grant : allowed->second)
            if (matches(grant)) granted.push_back(&grant);
    if (!granted.empty()) return granted;

    // Example: get_desktop_app_info with no matching grant passes with an empty list only while
    // has_own_permissions is false; a "plugin:" name is refused either way.
    if (!is_shell_operation(command) && !table.has_own_permissions) return granted;
    return fail(access_refusal_text(command));
}

}  // namespace tarvenol
