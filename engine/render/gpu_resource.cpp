#include "engine/render/gpu_resource.h"

#include "engine/render/bounds.h"

namespace peel {
namespace {
uint64_t g_nextSerial = 1;
// Never destroyed: resources held by static caches die after every other static.
std::vector<uint64_t>& released() {
    static auto* list = new std::vector<uint64_t>;
    return *list;
}
} // namespace

GpuResource::GpuResource() : serial_(g_nextSerial++) {}
GpuResource::GpuResource(const GpuResource&) : serial_(g_nextSerial++) {}
GpuResource& GpuResource::operator=(const GpuResource&) {
    touch();
    return *this;
}
GpuResource::~GpuResource() {
    auto& list = released();
    // Headless runs never drain the list; keep it from growing without bound.
    if (list.size() < 65536) list.push_back(serial_);
}

std::vector<uint64_t> GpuResource::takeReleased() {
    std::vector<uint64_t> out;
    out.swap(released());
    return out;
}

Bounds Bounds::transformed(const Mat4& m) const {
    Vec3 c = Vec3(m * Vec4(center, 1));
    Vec3 e{0};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            e[i] += std::abs(m[j][i]) * extents[j];
    return {c, e};
}

} // namespace peel
