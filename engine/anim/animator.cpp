/*
 * Keeps named parameters and poses bones from a weighted blend of clips. The declared parameters
 * are copied once into names_ and states_, two arrays that share their indices, and the typed
 * getters and setters reach them through state(), which checks name and type. Each animationUpdate
 * advances one clock and calls evaluate, which binds tracks to bones when needed, takes a weight
 * per motion from weights(), mixes the sampled clips and writes the result to the bones' local
 * transforms.
 */
#include "engine/anim/animator.h"

#include <algorithm>

#include "engine/anim/animator_parameter_name.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/reflect/type_builder.h"

namespace peel {

// Runs its body once, however often it is called. The flag must be set before the loop, because
// find() calls awake() while it is unset and the two would recurse without end. Where a name is
// declared twice, the first declaration wins.
void Animator::awake() {
    if (!declared_) {
        declared_ = true;
        for (const AnimatorParameter& p : parameters) {
            if (find(p.name) >= 0) continue;
            State s;
            s.type = p.type;
            s.f = p.defaultFloat;
            s.i = p.defaultInt;
            s.b = p.defaultBool;
            names_.push_back(p.name);
            states_.push_back(s);
        }
    }
}

// An existing name is left as it is, even if the type asked for differs. names_ and states_ must
// grow together, since an index from find() is used for both.
void Animator::addParameter(const std::string& name, AnimatorParameterType type) {
    if (!declared_) awake();
    if (find(name) >= 0) return;
    parameters.push_back({name, type});
    names_.push_back(name);
    states_.push_back(State{type});
}

// Sets the parameters up on first use, so other components may read or set them before this one's
// awake has run. Returns -1 for an unknown name.
int Animator::find(const std::string& name) const {
    if (!declared_) const_cast<Animator*>(this)->awake();
    for (size_t i = 0; i < names_.size(); ++i)
        if (names_[i] == name) return int(i);
    return -1;
}

static bool fits(AnimatorParameterType have, AnimatorParameterType want, bool numeric) {
    if (have == want) return true;
    // Bools and triggers share their storage; floats and integers answer
    // each other's reads the way the editor's animator does.
    auto boolish = [](AnimatorParameterType t) {
        return t == AnimatorParameterType::Bool || t == AnimatorParameterType::Trigger;
    };
    // A Float or Int request is met by a parameter of exactly that type; only Bool and Trigger
    // stand in for each other.
    if (!numeric) return boolish(have) && boolish(want);
    return false;
}

// Returns null for a missing name or a type that does not fit; the getters then answer 0 or false
// and the setters do nothing. The pointer goes into states_, so it must not be kept across
// addParameter, which can reallocate the vector.
Animator::State* Animator::state(const std::string& name, AnimatorParameterType type, bool numeric) {
    int i = find(name);
    // Said once per name: a component that sets a missing parameter every frame
    // would otherwise fill the log.
    auto once = [&](const char* why) {
        // Both reasons share this list: a name already reported as missing is not reported again
        // for its type.
        if (std::find(reported_.begin(), reported_.end(), name) != reported_.end()) return;
        reported_.push_back(name);
        logWarning(cat("Animator on ", gameObject().name(), ": parameter '", name, "' ", why));
    };
    if (i < 0) {
        once("does not exist");
        return nullptr;
    }
    if (!fits(states_[size_t(i)].type, type, numeric)) {
        once("is not of that type");
        return nullptr;
    }
    return &states_[size_t(i)];
}

// Shares the mutable version because even a read may have to record a name in reported_.
const Animator::State* Animator::state(const std::string& name, AnimatorParameterType type,
                                       bool numeric) const {
    return const_cast<Animator*>(this)->state(name, type, numeric);
}

float Animator::getFloat(const std::string& name) const {
    auto* s = state(name, AnimatorParameterType::Float, true);
    return s ? s->f : 0.0f;
}

void Animator::setFloat(const std::string& name, float value) {
    if (auto* s = state(name, AnimatorParameterType::Float, true)) {
        s->f = value;
        // A direct set drops the speed left from damping, so a later damped call starts from rest.
        s->velocity = 0;
    }
}

// Moves the value part of the way per call, with the velocity kept in the State between calls, so
// it is meant to be called each frame until the target is reached. A dampTime of zero or less is
// tested first and therefore sets the value at once even when deltaTime is 0; otherwise a frame
// without time changes nothing.
void Animator::setFloat(const std::string& name, float value, float dampTime, float deltaTime) {
    auto* s = state(name, AnimatorParameterType::Float, true);
    if (!s) return;
    if (dampTime <= 0) {
        s->f = value;
        s->velocity = 0;
        return;
    }
    if (deltaTime <= 0) return;
    s->f = math::smoothDamp(s->f, value, s->velocity, dampTime, deltaTime);
}

int Animator::getInteger(const std::string& name) const {
    auto* s = state(name, AnimatorParameterType::Int, true);
    return s ? s->i : 0;
}

void Animator::setInteger(const std::string& name, int value) {
    if (auto* s = state(name, AnimatorParameterType::Int, true)) s->i = value;
}

bool Animator::getBool(const std::string& name) const {
    auto* s = state(name, AnimatorParameterType::Bool, false);
    return s ? s->b : false;
}

void Animator::setBool(const std::string& name, bool value) {
    if (auto* s = state(name, AnimatorParameterType::Bool, false)) s->b = value;
}

// Raises the same flag that setBool writes. getBool reads it without lowering it; resetTrigger
// lowers it.
void Animator::setTrigger(const std::string& name) {
    if (auto* s = state(name, AnimatorParameterType::Trigger, false)) s->b = true;
}

void Animator::resetTrigger(const std::string& name) {
    if (auto* s = state(name, AnimatorParameterType::Trigger, false)) s->b = false;
}

// Gives one weight per motion, in the order of motions. At most two are above zero, and they add
// up to 1. A single motion gets full weight whatever its threshold.
std::vector<float> Animator::weights() const {
    std::vector<float> w(motions.size(), 0.0f);
    if (motions.empty()) return w;
    if (motions.size() == 1) {
        w[0] = 1;
        return w;
    }
    float v = 0;
    if (!blendParameter.empty()) {
        // Uses find() rather than state(), so an Int parameter can drive the blend and an unknown
        // name quietly leaves the value at 0.
        int i = find(blendParameter);
        if (i >= 0)
            v = states_[size_t(i)].type == AnimatorParameterType::Int ? float(states_[size_t(i)].i)
                                                                      : states_[size_t(i)].f;
    }
    // Sorts indices instead of the motions, so the weights still line up with motions and
    // trackBinding_. Motions of equal threshold keep their declared order.
    std::vector<size_t> order(motions.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return motions[a].threshold < motions[b].threshold; });
    if (v <= motions[order.front()].threshold) {
        w[order.front()] = 1;
        return w;
    }
    if (v >= motions[order.back()].threshold) {
        w[order.back()] = 1;
        return w;
    }
    for (size_t k = 0; k + 1 < order.size(); ++k) {
        float a = motions[order[k]].threshold, b = motions[order[k + 1]].threshold;
        // Thresholds 0 and 1 with v 0.25 give weights 0.75 and 0.25. The break matters when
        // thresholds repeat: with 0, 1, 1, 2 and v 1, going on would give both middle motions full
        // weight.
        if (v >= a && v <= b) {
            float f = b > a ? (v - a) / (b - a) : 0;
            w[order[k]] = 1 - f;
            w[order[k + 1]] = f;
            break;
        }
    }
    return w;
}

// Collects each distinct bone once, however many tracks name it, and notes for each track the
// index of its bone. An empty path means the animator's own transform. The rest pose is the bone's
// local pose at the moment of binding, so binding has to come before the first pose is written.
void Animator::bind() {
    bindings_.clear();
    trackBinding_.assign(motions.size(), {});
    for (size_t m = 0; m < motions.size(); ++m) {
        const AnimationClip* clip = motions[m].clip.get();
        if (!clip) continue;
        for (const auto& track : clip->tracks) {
            Transform* bone = track.path.empty() ? &transform() : transform().find(track.path);
            int index = -1;
            if (bone) {
                for (size_t b = 0; b < bindings_.size(); ++b)
                    if (bindings_[b].bone == bone) index = int(b);
                if (index < 0) {
                    bindings_.push_back(
                        {bone, Ref<Transform>(bone), bone->localRotation(), bone->localPosition()});
                    index = int(bindings_.size() - 1);
                }
            }
            if (index >= 0) {
                // Remembers whether some track has keys for the channel; evaluate leaves a channel
                // without keys alone.
                bindings_[size_t(index)].rotated |= !track.rotations.empty();
                bindings_[size_t(index)].moved |= !track.positions.empty();
            }
            // An unresolved bone is stored as -1 rather than left out, because evaluate looks
            // tracks up here by their position in the clip.
            trackBinding_[m].push_back(index);
        }
    }
    boundMotions_ = motions.size();
}

void Animator::evaluate() {
    // Binds again when the number of motions changes, and on each call while no bone has been
    // found, so bones added later can still be picked up. Replacing a clip without changing the
    // count does not cause a new binding.
    if (boundMotions_ != motions.size() || bindings_.empty()) bind();
    std::vector<float> w = weights();
    const size_t nb = bindings_.size();
    // Scratch buffers that keep their capacity between calls. Animators on the same thread share
    // them, so each call must refill them before use.
    static thread_local std::vector<Quat> rot;
    static thread_local std::vector<Vec3> pos;
    static thread_local std::vector<float> rotW, posW;
    rot.assign(nb, math::Identity);
    pos.assign(nb, Vec3(0));
    rotW.assign(nb, 0);
    posW.assign(nb, 0);
    for (size_t b = 0; b < nb; ++b) {
        rot[b] = bindings_[b].restRotation;
        pos[b] = bindings_[b].restPosition;
    }
    // Which bones each motion moves, so a motion without a track for a bone
    // pulls it towards the rest pose by its weight.
    static thread_local std::vector<char> hasRot, hasPos;
    for (size_t m = 0; m < motions.size(); ++m) {
        // Skipping zero weights also keeps the divisions below from being 0 / 0. A motion without
        // a clip adds nothing, not even rest pose, so the remaining motions share the full result.
        if (w[m] <= 0 || !motions[m].clip) continue;
        const AnimationClip& clip = *motions[m].clip;
        // Motions share one clock, each scaled by its own speed and then wrapped or held by its
        // own clip.
        float t = clip.clipTime(time_ * motions[m].speed);
        hasRot.assign(nb, 0);
        hasPos.assign(nb, 0);
        for (size_t k = 0; k < clip.tracks.size() && k < trackBinding_[m].size(); ++k) {
            int b = trackBinding_[m][k];
            // Skips a track whose bone was not found or no longer exists.
            if (b < 0 || !bindings_[size_t(b)].ref) continue;
            Quat q;
            if (clip.sampleRotation(clip.tracks[k], t, q)) {
                rotW[size_t(b)] += w[m];
                // A running weighted mean: the first contribution has factor w / w = 1 and
                // replaces the starting rest pose. For positions, 4 at weight 0.75 and then 8 at
                // 0.25 give 4 + (8 - 4) * 0.25 = 5.
                rot[size_t(b)] = math::slerp(rot[size_t(b)], q, w[m] / rotW[size_t(b)]);
                hasRot[size_t(b)] = 1;
            }
            Vec3 p;
            if (clip.samplePosition(clip.tracks[k], t, p)) {
                posW[size_t(b)] += w[m];
                pos[size_t(b)] = math::lerp(pos[size_t(b)], p, w[m] / posW[size_t(b)]);
                hasPos[size_t(b)] = 1;
            }
        }
        // Counts the rest pose as this motion's sample for channels it has no keys for. If a walk
        // at 0.25 turns an arm by 40 degrees from rest and an idle at 0.75 has no arm track, the
        // arm turns by 10 degrees instead of the full 40.
        for (size_t b = 0; b < nb; ++b) {
            if (!hasRot[b]) {
                rotW[b] += w[m];
                rot[b] = math::slerp(rot[b], bindings_[b].restRotation, w[m] / rotW[b]);
            }
            if (!hasPos[b]) {
                posW[b] += w[m];
                pos[b] = math::lerp(pos[b], bindings_[b].restPosition, w[m] / posW[b]);
            }
        }
    }
    // Writes just the channels that have keys, so a bone with rotation keys alone keeps a position
    // set by other code.
    for (size_t b = 0; b < nb; ++b) {
        Transform* bone = bindings_[b].ref.get();
        if (!bone) continue;
        if (bindings_[b].rotated && bindings_[b].moved)
            bone->setLocalPositionAndRotation(pos[b], rot[b]);
        else if (bindings_[b].rotated)
            bone->setLocalRotation(rot[b]);
        else if (bindings_[b].moved)
            bone->setLocalPosition(pos[b]);
    }
}

// Without motions the clock stands still. At speed 0 the pose is held but still written to the
// bones on each update.
void Animator::animationUpdate() {
    if (motions.empty()) return;
    time_ += engine().time().deltaTime * speed;
    evaluate();
}

PEEL_REFLECT(AnimatorParameterType, "AnimatorParameterType") {
    type.doc("The kind of an animator parameter: a float, an integer, a bool or a trigger (a bool that "
             "clears itself once used).");
    type.enumerator("Float", AnimatorParameterType::Float)
        .enumerator("Int", AnimatorParameterType::Int)
        .enumerator("Bool", AnimatorParameterType::Bool)
        .enumerator("Trigger", AnimatorParameterType::Trigger);
}

// The starting values are copied by awake() once; editing them afterwards does not change the
// running state.
PEEL_REFLECT(AnimatorParameter, "AnimatorParameter") {
    type.doc("A named parameter as declared in the scene, with its starting value.");
    type.field("name", &AnimatorParameter::name)
        .doc("The parameter's name, as components and links name it.")
        .field("type", &AnimatorParameter::type)
        .doc("Float, integer, bool or trigger.")
        .field("defaultFloat", &AnimatorParameter::defaultFloat)
        .doc("Starting value of a float parameter.")
        .field("defaultInt", &AnimatorParameter::defaultInt)
        .doc("Starting value of an integer parameter.")
        .field("defaultBool", &AnimatorParameter::defaultBool)
        .doc("Starting value of a bool parameter.");
}

// Motions may be listed in any order, since weights() sorts them by threshold.
PEEL_REFLECT(AnimatorMotion, "AnimatorMotion") {
    type.doc("One clip of the blend: it plays fully at threshold of the blend parameter and fades out "
             "towards its neighbours' thresholds.");
    type.field("clip", &AnimatorMotion::clip)
        .doc("The clip played.")
        .field("threshold", &AnimatorMotion::threshold)
        .doc("Value of the blend parameter at which this clip plays fully.")
        .field("speed", &AnimatorMotion::speed)
        .doc("Playback speed factor of this clip.");
}

// The two trigger operations take the parameter's name and go through state(), so a wrong name
// logs one warning and does nothing.
PEEL_REFLECT(Animator, "Animator") {
    type.doc("Named float, integer, bool and trigger parameters, and clip playback: the motions form a "
             "one-dimensional blend over the float blendParameter (an idle at 0 and a walk at 1, say).");
    type.base<Component>()
        .field("parameters", &Animator::parameters)
        .doc("The named parameters with their kinds and starting values.")
        .field("motions", &Animator::motions)
        .doc("The clips of the one-dimensional blend, by threshold.")
        .field("blendParameter", &Animator::blendParameter)
        .doc("Name of the float (or integer) parameter that blends between the motions; empty: the blend "
             "stays at 0.")
        .mark(AnimatorParameterName())
        .field("speed", &Animator::speed)
        .doc("Playback speed factor of every motion.")
        .operation("SetTrigger", &Animator::setTrigger)
        .doc("Sets the trigger parameter of this name.")
        .operation("ResetTrigger", &Animator::resetTrigger)
        .doc("Clears the trigger parameter of this name.");
}

} // namespace peel
