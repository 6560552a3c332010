#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animation_clip.h"
#include "engine/core/component.h"

namespace peel {

class Transform;

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

// A named parameter as declared in the scene, with its starting value.
struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultFloat = 0;
    int defaultInt = 0;
    bool defaultBool = false;
};

// One clip of the blend: it plays fully at `threshold` of the blend parameter
// and fades out towards its neighbours' thresholds.
struct AnimatorMotion {
    std::shared_ptr<AnimationClip> clip;
    float threshold = 0;
    float speed = 1;
};

// Named float, integer, bool and trigger parameters, and clip playback: the
// motions form a one-dimensional blend over the float `blendParameter`
// (an idle at 0 and a walk at 1, say). Bones without a track keep their rest
// pose. A disabled animator leaves the bones where they are.
class Animator : public Component {
public:
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorMotion> motions;
    std::string blendParameter;
    float speed = 1;

    bool hasParameter(const std::string& name) const { return find(name) >= 0; }
    void addParameter(const std::string& name, AnimatorParameterType type);
    // A parameter that does not exist logs a warning and changes nothing (reads give 0 / false).
    float getFloat(const std::string& name) const;
    void setFloat(const std::string& name, float value);
    // Moves the float towards `value` smoothly: it gets most of the way there
    // in about `dampTime` seconds, advanced by `deltaTime`. A damping time of
    // 0 sets the value at once.
    void setFloat(const std::string& name, float value, float dampTime, float deltaTime);
    int getInteger(const std::string& name) const;
    void setInteger(const std::string& name, int value);
    bool getBool(const std::string& name) const;
    void setBool(const std::string& name, bool value);
    void setTrigger(const std::string& name);
    void resetTrigger(const std::string& name);

    // For code that reads or writes a parameter every frame: its position,
    // found once by name (the first parameter of that name; -1 when none), and
    // access by position without a lookup. Positions stay valid for the
    // animator's life: parameters are only ever added.
    int parameterIndex(const std::string& name) const { return find(name); }
    AnimatorParameterType parameterType(int index) const { return states_[size_t(index)].type; }
    float floatAt(int index) const { return states_[size_t(index)].f; }
    void setFloatAt(int index, float value) {
        states_[size_t(index)].f = value;
        states_[size_t(index)].velocity = 0;
    }
    int integerAt(int index) const { return states_[size_t(index)].i; }
    void setIntegerAt(int index, int value) { states_[size_t(index)].i = value; }
    bool boolAt(int index) const { return states_[size_t(index)].b; }
    void setBoolAt(int index, bool value) { states_[size_t(index)].b = value; }

    // Blend weights of `motions` for the current blend parameter value.
    std::vector<float> weights() const;
    // Applies the clips at the current play time to the bones.
    void evaluate();
    double playTime() const { return time_; }

    void awake() override;
    // In the animation pass, so that late updates see this frame's pose.
    void animationUpdate() override;

private:
    struct State {
        AnimatorParameterType type;
        float f = 0;
        int i = 0;
        bool b = false;
        float velocity = 0; // for damped floats
    };
    int find(const std::string& name) const;
    State* state(const std::string& name, AnimatorParameterType type, bool numeric);
    const State* state(const std::string& name, AnimatorParameterType type, bool numeric) const;
    void bind();

    std::vector<State> states_;
    std::vector<std::string> names_;
    std::vector<std::string> reported_; // names whose misuse was logged
    struct Binding {
        Transform* bone;
        Ref<Transform> ref;
        Quat restRotation;
        Vec3 restPosition;
        bool rotated = false; // some motion has a rotation track for it
        bool moved = false;   // some motion has a position track for it
    };
    std::vector<Binding> bindings_;
    // Per motion and track: the binding index (-1: no such bone).
    std::vector<std::vector<int>> trackBinding_;
    size_t boundMotions_ = 0;
    double time_ = 0; // a clock: double, so that it keeps running for days
    bool declared_ = false;
};

} // namespace peel
