/*
 * Resolves the declared rules into per-command grant lists. A Resolver expands each capability
 * reference, recursively through default sets, into a deduplicated permission list.
 * capability_grants turns the capability into one grant per allowed origin. resolve_access_table
 * copies that list under every command a resolved permission allows or denies. Any unresolvable
 * reference or unparsable origin pattern fails the whole build with its message.
 */
#include "config/access_table.hpp"

#include <algorithm>
#include <set>
#include <string_view>

namespace tarvenol {
namespace {

constexpr std::string_view default_suffix = ":default";
// Default sets name each other; deeper nesting than this can only be a cycle.
constexpr int max_default_set_depth = 8;

class Resolver {
public:
    explicit Resolver(const AccessRules& rules) : m_rules(rules) {}

    // Collects every permission a reference stands for, each once, in the order first reached.
    Result<> expand(std::string_view reference, std::string_view context_group, int depth = 0) {
        // depth counts nested default sets; up to depth 8 expands. A set that names itself
        // recurses until depth 9 and fails here.
        if (depth > max_default_set_depth) return fail("default sets nest too deep at \"" + std::string(reference) + "\"");
        if (reference.ends_with(default_suffix)) {
            // "core:path:default" gives group "core:path".
            const auto group_name = reference.substr(0, reference.size() - default_suffix.size());
            const PermissionGroup* group = find_group(group_name);
            if (!group || !group->default_set) return fail("no default set \"" + std::string(reference) + "\"");
            // Entries expand in the set's own group, so bare identifiers there resolve against it.
            for (const auto& entry : *group->default_set)
                if (auto expanded = expand(entry, group->name, depth + 1); !expanded) return expanded;
            return {};
        }
        std::string_view group_name = context_group;
        std::string_view identifier = reference;
        // The last colon splits: "core:window:allow-title" is group "core:window", permission
        // "allow-title"; with no colon the context group applies.
        if (const auto colon = reference.rfind(':'); colon != std::string_view::npos) {
            group_name = reference.substr(0, colon);
            identifier = reference.substr(colon + 1);
        }
        const auto missing = [&] {
            return fail("no permission \"" + std::string(identifier) + "\" in group \"" + std::string(group_name) + "\"");
        };
        const PermissionGroup* group = find_group(group_name);
        if (!group) return missing();
        const auto found = std::ranges::find(group->permissions, identifier, &Permission::identifier);
        if (found == group->permissions.end()) return missing();
        // Keyed by group and identifier, so a permission reached twice, through two default sets
        // or directly, is listed once at its first position.
        if (m_seen.insert(group->name + ':' + found->identifier).second) m_permissions.push_back(&*found);
        return {};
    }

    const std::vector<const Permission*>& permissions() const { return m_permissions; }

private:
    const PermissionGroup* find_group(std::string_view name) const {
        const auto found = std::ranges::find(m_rules.groups, name, &PermissionGroup::name);
        return found == m_rules.groups.end() ? nullptr : &*found;
    }

    const AccessRules& m_rules;
    std::set<std::string> m_seen;
    std::vector<const Permission*> m_permissions;
};

// The capability's grants for any one command: local first, then each remote origin in order.
Result<std::vector<Grant>> capability_grants(const Capability& capability) {
    std::vector<Grant> grants;
    if (capability.local_pages)
        grants.push_back({PageOrigin::Kind::Local, std::nullopt, capability.window_patterns,
                          capability.webview_patterns});
    for (const auto& origin : capability.remote_origins) {
        // One bad origin string fails the whole table, not just its own grant.
        auto pattern = OriginPattern::parse(origin);
        if (!pattern) return fail(pattern.error());
        grants.push_back({PageOrigin::Kind::Remote, std::move(*pattern), capability.window_patterns,
                          capability.webview_patterns});
    }
    // For this program: one local grant, then three remote grants, each for windows main and
    // splash.
    return grants;
}

}  // namespace

Result<AccessTable> resolve_access_table(const AccessRules& rules) {
    Resolver resolver(rules);
    for (const auto& reference : rules.capability.permissions)
        if (auto expanded = resolver.expand(reference, rules.own_group); !expanded) return fail(expanded.error());

    auto grants = capability_grants(rules.capability);
    if (!grants) return fail(grants.error());

    AccessTable table;
    table.has_own_permissions =
        !rules.own_group.empty() &&
        std::ranges::find(rules.groups, rules.own_group, &PermissionGroup::name) != rules.groups.end();
    // One capability: a command named by several of its permissions still gets its grants once.
    auto add = [&](GrantTable& into, const std::string& command) {
        // Every command receives the same full grant list; the first insertion wins and later
        // copies are skipped.
        if (!into.contains(command)) into.emplace(command, *grants);
    };
    for (const Permission* permission : resolver.permissions()) {
        for (const auto& command : permission->allow) add(table.allowed, command);
        for (const auto& command : permission->deny) add(table.denied, command);
    }
    return table;
}

}  // namespace tarvenol
