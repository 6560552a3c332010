#pragma once
#include <cstdint>
#include <vector>

namespace peel {

// A resource the video backend may mirror on the graphics device. Each one
// gets a serial that is never reused, so the backend's caches cannot confuse a
// new resource with a dead one that happened to live at the same address.
// `version` bumps whenever the CPU-side data changes and must be uploaded again.
class GpuResource {
public:
    GpuResource();
    GpuResource(const GpuResource&);
    GpuResource& operator=(const GpuResource&);
    virtual ~GpuResource();

    uint64_t serial() const { return serial_; }
    uint64_t version() const { return version_; }
    void touch() { ++version_; }

    // Serials of resources destroyed since the last call (the backend frees them).
    static std::vector<uint64_t> takeReleased();

private:
    uint64_t serial_;
    uint64_t version_ = 1;
};

} // namespace peel
