#include "engine/anim/animation_clip.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/shader.h"

namespace peel {

float AnimationClip::clipTime(double t) const {
    if (length <= 0) return 0;
    // Wrapped in double: a long-running animator's clock is far beyond float.
    if (loop) return std::clamp(float(t - std::floor(t / length) * length), 0.0f, length);
    return float(std::clamp(t, 0.0, double(length)));
}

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

std::shared_ptr<AnimationClip> AnimationClip::fromJson(const std::string& text, const std::string& where,
                                                       std::string& error) {
    using nlohmann::json;
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = where + ": not a JSON object";
        return nullptr;
    }
    auto clip = std::make_shared<AnimationClip>();
    if (j.contains("length")) {
        if (!j["length"].is_number() || j["length"].get<float>() < 0) {
            error = where + ": /length: expected a number of seconds, 0 or more";
            return nullptr;
        }
        clip->length = j["length"].get<float>();
    }
    if (j.contains("loop")) {
        if (!j["loop"].is_boolean()) {
            error = where + ": /loop: expected true or false";
            return nullptr;
        }
        clip->loop = j["loop"].get<bool>();
    }
    if (!j.contains("tracks") || !j["tracks"].is_array()) {
        error = where + ": /tracks: expected an array of tracks";
        return nullptr;
    }
    for (size_t i = 0; i < j["tracks"].size(); ++i) {
        const json& t = j["tracks"][i];
        std::string at = where + ": /tracks/" + std::to_string(i);
        if (!t.is_object() || !t.contains("path") || !t["path"].is_string()) {
            error = at + "/path: expected the bone's path as a string";
            return nullptr;
        }
        Track track;
        track.path = t["path"].get<std::string>();
        for (const char* kind : {"rotation", "position"}) {
            if (!t.contains(kind)) continue;
            if (!t[kind].is_array()) {
                error = at + "/" + kind + ": expected an array of keys";
                return nullptr;
            }
            for (size_t k = 0; k < t[kind].size(); ++k) {
                const json& key = t[kind][k];
                std::string kat = at + "/" + kind + "/" + std::to_string(k);
                bool rot = kind[0] == 'r';
                size_t want = rot ? 4 : 4;
                if (!key.is_array() || (key.size() != want && !(rot && key.size() == 5))) {
                    error = kat + (rot ? ": expected [time, ex, ey, ez] or [time, x, y, z, w]"
                                       : ": expected [time, x, y, z]");
                    return nullptr;
                }
                float v[5] = {};
                for (size_t n = 0; n < key.size(); ++n) {
                    if (!key[n].is_number()) {
                        error = kat + ": expected numbers";
                        return nullptr;
                    }
                    v[n] = key[n].get<float>();
                }
                if (rot) {
                    Quat q = key.size() == 5 ? glm::normalize(Quat(v[4], v[1], v[2], v[3]))
                                             : math::euler(v[1], v[2], v[3]);
                    track.rotations.push_back({v[0], q});
                } else {
                    track.positions.push_back({v[0], Vec3(v[1], v[2], v[3])});
                }
            }
        }
        auto byTime = [](const auto& a, const auto& b) { return a.time < b.time; };
        std::stable_sort(track.rotations.begin(), track.rotations.end(), byTime);
        std::stable_sort(track.positions.begin(), track.positions.end(), byTime);
        clip->tracks.push_back(std::move(track));
    }
    return clip;
}

std::shared_ptr<AnimationClip> AnimationClip::load(const std::string& path, std::string& error) {
    std::string file = assetFile(path), text;
    if (file.empty() || !readTextFile(file, text)) {
        error = path + ": cannot read the clip file";
        return nullptr;
    }
    auto clip = fromJson(text, path, error);
    if (clip) clip->path = path;
    return clip;
}

PEEL_REFLECT(AnimationClip, "AnimationClip") {
    type.field("length", &AnimationClip::length).field("loop", &AnimationClip::loop);
}

} // namespace peel

#include "engine/scene/asset_loader.h"

namespace peel {
namespace {
const AssetLoaderRegistration clipLoader("AnimationClip", [](const std::string& path, std::string& error) {
    return std::static_pointer_cast<Asset>(AnimationClip::load(path, error));
});
} // namespace
} // namespace peel
