#pragma once
#include <cstdint>

namespace peel {

class Engine;

// Whether the player is with the game: the page shown, the window in front.
// Backends report the player leaving and coming back; the game reads
// departures() to pause itself once per time the player went away (the
// frames stop while a page is hidden, so it sees the count on the first
// frame back).
class AppPresence {
public:
    // The engine's one, made on first use.
    static AppPresence& of(Engine& engine);

    void setAway(bool away) {
        if (away && !away_) ++departures_;
        away_ = away;
    }
    bool away() const { return away_; }
    // How many times the player went away.
    uint64_t departures() const { return departures_; }

private:
    bool away_ = false;
    uint64_t departures_ = 0;
};

} // namespace peel
