#pragma once
#include <map>
#include <string>

namespace peel {

// How one stored integer joins a value that another writer (a second tab of
// the page, a second copy of the program) stored since this one last looked.
enum class SettingsMerge {
    Latest,  // this writer's change wins; the other's stands where this one made none
    Highest, // the larger value: a level reached is never taken back
    Counter, // both writers' changes add up: coins earned in either tab stay earned
    Bits,    // the bits either writer set: what was bought in either tab stays bought
};

using SettingsValues = std::map<std::string, int>;

// Joins `mine` (this writer's values, changed from `base`, the values it last
// knew to be stored) with `stored` (what is stored now) key by key. A key
// only one side changed takes that side's value; a key both changed follows
// its rule (Latest when it has none). A Highest key is the larger of the two
// whatever changed, so a writer that lags behind never lowers it. A key this
// writer removed stays removed unless the other side changed it.
SettingsValues mergeSettings(const SettingsValues& base, const SettingsValues& mine,
                             const SettingsValues& stored, const std::map<std::string, SettingsMerge>& rules);

} // namespace peel
