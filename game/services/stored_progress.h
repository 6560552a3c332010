#pragma once

namespace peel {

class SettingsStore;

// How the game's stored integers join when two writers (two tabs of the
// page) stored progress at once: the level reached, the levels played and
// each level's best stars only grow, coins earned or spent in either add up,
// items bought in either stay bought; the rest (the items chosen, sound on or
// off) is the latest choice.
void declareStoredProgress(SettingsStore& store);

} // namespace peel
