/*
 * Reads keyframed clips from JSON and samples them at a time. Text given to fromJson and files
 * opened by load both pass through readClip, which collects problems in the JsonReader and yields
 * a clip only if there were none. Playback first maps its running clock through clipTime, then
 * asks for a rotation and a position per track. Sampling is a binary search, so it depends on the
 * key order by time that readClip sets up; tracks built in code must be sorted the same way.
 */
#include "engine/anim/animation_clip.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/reflect/valid_range.h"
#include "engine/scene/asset_loader.h"
#include "engine/scene/record_reader.h"

namespace peel {

// With length 1 and t 2.25 a looping clip gives 0.25 and a held one gives 1. Because floor rounds
// down, a negative t wraps too: -0.25 becomes 0.75. The zero-length test comes first since the
// wrap divides by length, and the clamp catches rounding at the two ends.
float AnimationClip::clipTime(double t) const {
    if (length <= 0) return 0;
    // Wrapped in double: a long-running animator's clock is far beyond float.
    if (loop) return std::clamp(float(t - std::floor(t / length) * length), 0.0f, length);
    return float(std::clamp(t, 0.0, double(length)));
}

// Returns false and leaves out untouched when there are no keys, so the caller can tell an absent
// channel from a sampled one. Times outside the keys hold the first or last value; a looping clip
// is not blended across the seam from its last key to its first.
template <class K, class V, class F>
static bool sampleKeys(const std::vector<K>& keys, float t, V& out, F&& mix) {
    if (keys.empty()) return false;
    if (t <= keys.front().time) {
        out = keys.front().value;
        return true;
    }
    if (t >= keys.back().time) {
        out = keys.back().value;
        return true;
    }
    // The two early returns leave t strictly between the first and last times, so the search finds
    // neither begin nor end and the key before it exists. Keys at 0, 0.5 and 1 with t 0.6 give a =
    // 0.5, b = 1 and f = 0.2.
    auto it = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const K& k) { return v < k.time; });
    const K& b = *it;
    const K& a = *(it - 1);
    float span = b.time - a.time;
    float f = span > 0 ? (t - a.time) / span : 0;
    out = mix(a.value, b.value, f);
    return true;
}

bool AnimationClip::sampleRotation(const Track& track, float t, Quat& out) const {
    return sampleKeys(track.rotations, t, out,
                      [](const Quat& a, const Quat& b, float f) { return math::slerp(a, b, f); });
}

bool AnimationClip::samplePosition(const Track& track, float t, Vec3& out) const {
    return sampleKeys(track.positions, t, out,
                      [](const Vec3& a, const Vec3& b, float f) { return a + (b - a) * f; });
}

namespace {
// A key: [time, ...] with `values` numbers after the time, every one finite.
std::optional<std::vector<float>> readKey(JsonReader& r, const JsonAt& key,
                                          std::initializer_list<size_t> sizes, const char* shape) {
    // The allowed sizes count the time as well, so {4} means a time and three numbers.
    bool fits = key->is_array() && std::find(sizes.begin(), sizes.end(), key->size()) != sizes.end();
    if (!fits) {
        r.error(key, std::string("expected ") + shape + ", got " + describeJson(*key));
        return std::nullopt;
    }
    std::vector<float> v;
    for (size_t n = 0; n < key->size(); ++n) {
        // Element 0 is the time and may not be negative; the others may be any number the reader
        // accepts.
        auto f = r.getFloat(r.item(key, n), n == 0 ? NumberRange::atLeast(0) : NumberRange::any());
        if (!f) return std::nullopt;
        v.push_back(*f);
    }
    return v;
}

// A bad track or key is skipped rather than ending the read, so one pass can report several
// problems; the check at the end still refuses the whole clip.
std::shared_ptr<AnimationClip> readClip(JsonReader& r) {
    auto clip = std::make_shared<AnimationClip>();
    JsonAt top = r.top();
    if (!r.isObject(top, "a clip {\"length\": ..., \"loop\": ..., \"tracks\": [...]}")) return nullptr;
    // Fills length and loop, the two reflected fields; tracks is not reflected and is read by hand
    // below.
    readRecordFields(r, top, TypeRegistry::of<AnimationClip>(), clip.get(), {"tracks"});
    JsonAt tracks = r.member(top, "tracks");
    if (!r.require(tracks, "an array of tracks") || !r.isArray(tracks, "an array of tracks")) return nullptr;
    for (size_t i = 0; i < tracks->size(); ++i) {
        JsonAt t = r.item(tracks, i);
        if (!r.isObject(t, "a track {\"path\": ..., \"rotation\": [...], \"position\": [...]}")) continue;
        r.onlyKeys(t, {"path", "rotation", "position"}, "a track");
        AnimationClip::Track track;
        JsonAt path = r.member(t, "path");
        if (!r.require(path, "the bone's path as a string")) continue;
        if (auto p = r.getString(path)) track.path = *p;
        JsonAt rotations = r.member(t, "rotation");
        if (r.isArray(rotations, "an array of keys"))
            for (size_t k = 0; k < rotations->size(); ++k)
                if (auto v = readKey(r, r.item(rotations, k), {4, 5},
                                     "[time, ex, ey, ez] or [time, x, y, z, w]")) {
                    // The element count picks the form: [0.5, 0, 90, 0] has four and is read as
                    // Euler angles, while five make a quaternion, which jsonRotation can refuse
                    // with a reason.
                    std::string why;
                    auto q = v->size() == 5
                                 ? jsonRotation(Json::array({(*v)[1], (*v)[2], (*v)[3], (*v)[4]}), why)
                                 : std::optional<Quat>(math::euler((*v)[1], (*v)[2], (*v)[3]));
                    if (q)
                        track.rotations.push_back({(*v)[0], *q});
                    else
                        r.error(r.item(rotations, k), why);
                }
        JsonAt positions = r.member(t, "position");
        if (r.isArray(positions, "an array of keys"))
            for (size_t k = 0; k < positions->size(); ++k)
                if (auto v = readKey(r, r.item(positions, k), {4}, "[time, x, y, z]"))
                    track.positions.push_back({(*v)[0], Vec3((*v)[1], (*v)[2], (*v)[3])});
        // Files may list keys in any order. The stable sort keeps keys of equal time in file
        // order, so two keys at one time between the others make a jump from the first value to
        // the second.
        auto byTime = [](const auto& a, const auto& b) { return a.time < b.time; };
        std::stable_sort(track.rotations.begin(), track.rotations.end(), byTime);
        std::stable_sort(track.positions.begin(), track.positions.end(), byTime);
        clip->tracks.push_back(std::move(track));
    }
    return r.ok() ? clip : nullptr;
}
} // namespace

std::shared_ptr<AnimationClip> AnimationClip::fromJson(const std::string& text, const std::string& where,
                                                       std::string& error) {
    JsonReader r(where);
    std::shared_ptr<AnimationClip> clip;
    if (r.parse(text)) clip = readClip(r);
    return r.result(clip, error);
}

std::shared_ptr<AnimationClip> AnimationClip::load(const std::string& path, std::string& error) {
    auto r = readAssetJson(path, error);
    if (!r) return nullptr;
    auto clip = r->result(readClip(*r), error);
    // The path is set on success only; a clip from fromJson gets none here.
    if (clip) clip->path = path;
    return clip;
}

// Zero is a valid length, which clipTime answers with time 0.
PEEL_REFLECT(AnimationClip, "AnimationClip") {
    type.doc("Keyframed bone motion: per bone (a \"/\"-separated path of child names from the animated "
             "object) local rotations and positions at times, interpolated linearly (rotations by slerp).");
    type.field("length", &AnimationClip::length, ValidRange(NumberRange::atLeast(0)))
        .doc("Duration of the clip, seconds.")
        .field("loop", &AnimationClip::loop)
        .doc("Whether playback wraps around at the end.");
}

} // namespace peel

#include "engine/scene/asset_loader.h"

namespace peel {
namespace {
// Registered during static initialisation; a failed load stays null through the cast.
const AssetLoaderRegistration clipLoader("AnimationClip", [](const std::string& path, std::string& error) {
    return std::static_pointer_cast<Asset>(AnimationClip::load(path, error));
});
} // namespace
} // namespace peel
