#pragma once
#include <cstdint>
#include <functional>

#include "engine/core/time.h"
#include "engine/services/recent_records.h"

namespace peel {

// The haptic facility: vibrate the device for a number of milliseconds.
// The recent requests are recorded (tests and bots read them); where a
// rumble device is attached (a gamepad on desktop) it also rumbles.
class Haptics {
public:
    // `clock` is the engine's time the requests are stamped with (none: 0).
    explicit Haptics(const Time* clock = nullptr) : clock_(clock) {}

    struct Request {
        uint64_t frame = 0;
        double time = 0; // real seconds since start
        int milliseconds = 0;
        bool delivered = false; // a device rumbled
    };
    // Rumbles a device for ms milliseconds; false when no device is there.
    using Rumble = std::function<bool(int milliseconds)>;

    void initialize();
    bool initialized() const { return initialized_; }
    int initializeCount() const { return initializeCount_; }

    void vibrate(int milliseconds);

    void setRumble(Rumble rumble) { rumble_ = std::move(rumble); }
    // The game asks every frame the press is held: only the newest are kept.
    const RecentRecords<Request>& requests() const { return requests_; }
    void clearRequests() { requests_.clear(); }

private:
    const Time* clock_;
    Rumble rumble_;
    RecentRecords<Request> requests_;
    bool initialized_ = false;
    int initializeCount_ = 0;
};

// The platform's rumble: the first attached gamepad through SDL on the
// desktop; the phone's vibrator or else a gamepad in the browser.
Haptics::Rumble makeGamepadRumble();

} // namespace peel
