/*
 * Joins three integer maps key by key into a new map and keeps no state between calls. Each key
 * found in any of the maps is looked up on all three sides, with an empty optional meaning absent.
 * The result is then one side's value or what the key's rule makes of them.
 */
#include "engine/services/settings_merge.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <set>

namespace peel {
namespace {

std::optional<int> at(const SettingsValues& values, const std::string& key) {
    auto it = values.find(key);
    if (it == values.end()) return std::nullopt;
    return it->second;
}

// The caller adds in long long, so a sum past INT_MAX stops there instead of wrapping.
int clampedSum(long long v) {
    return int(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

std::optional<int> join(SettingsMerge rule, std::optional<int> base, std::optional<int> mine,
                        std::optional<int> stored) {
    switch (rule) {
    case SettingsMerge::Highest:
        if (!mine || !stored) return mine ? mine : stored;
        return std::max(*mine, *stored);
    case SettingsMerge::Counter:
        // What this writer added (or spent) since it last looked, on top of
        // what is stored now.
        return clampedSum((long long)stored.value_or(0) + mine.value_or(0) - base.value_or(0));
    case SettingsMerge::Bits:
        return stored.value_or(0) | mine.value_or(0);
    case SettingsMerge::Latest:
        break;
    }
    return mine;
}

} // namespace

SettingsValues mergeSettings(const SettingsValues& base, const SettingsValues& mine,
                             const SettingsValues& stored,
                             const std::map<std::string, SettingsMerge>& rules) {
    std::set<std::string> keys;
    for (const SettingsValues* side : {&base, &mine, &stored})
        for (auto& [k, v] : *side)
            keys.insert(k);
    SettingsValues out;
    for (const std::string& key : keys) {
        std::optional<int> b = at(base, key), m = at(mine, key), s = at(stored, key);
        auto rule = rules.find(key);
        const SettingsMerge r = rule == rules.end() ? SettingsMerge::Latest : rule->second;
        std::optional<int> v;
        if (r == SettingsMerge::Highest)
            v = join(r, b, m, s); // whoever changed what: the larger stands
        else if (m == b)
            v = s; // untouched here: whatever is stored now
        else if (s == b)
            v = m; // untouched there
        else
            v = join(r, b, m, s);
        // An empty result leaves the key out, which is how a removal carries through.
        if (v) out[key] = *v;
    }
    return out;
}

} // namespace peel
