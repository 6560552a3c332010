#pragma once
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/reflect/event_list.h"
#include "kit/characters/body_fragment.h"

namespace peel {

class LODGroup;
class SkinnedMeshRenderer;

// Cuts named parts off a skinned body. Requests queue up and are worked
// through one at a time over the following frames: every renderer of the
// nearest enclosing part is split into what stays and what leaves, each side
// is rebound to follow only its own bones, the cut effects are spawned, the
// part's bone leaves the skeleton, and OnDismemberCompleted names the part.
class RagdollDismembermentVisual : public Component {
public:
    enum class SelectionMode { Add = 0, Replace = 1 };
    enum class SelectionStatus { Empty = 0, Mixed = 1, Full = 2 };
    enum class BindposeReplacementMode { ReplaceParents = 0, ReplaceChildren = 1 };
    using DismemberOperationEvent = EventList<std::string>;

    DismemberOperationEvent OnDismemberCompleted;
    // Entry 0 is the root fragment: the whole body.
    std::vector<BodyFragment> Fragments;
    std::vector<bool> SelectionMask;
    int SelectionMaskLength = 0;

    void Dismember(std::string FragmentName);
    void GetSelection(SkinnedMeshRenderer& renderer, const BodyFragment& fragment, SelectionMode mode);
    SelectionStatus GetSelectionStatus() const;
    // The description a new component starts with: one root fragment on its own transform.
    void Reset();

    // Requests waiting, the one in progress first.
    int pendingRequests() const { return int(operations.size()); }

    void awake() override;

private:
    PEEL_REFLECT_PRIVATE(RagdollDismembermentVisual);
    void Init();
    Routine DismemberManager();
    RoutineOf<bool> CutSkinnedMesh(Ref<SkinnedMeshRenderer> renderer, int fragment);
    void ReplaceBindposes(SkinnedMeshRenderer& renderer, Transform& bone, BindposeReplacementMode mode);
    void CloneLODGroupForFragment(const BodyFragment& fragment, const LODGroup& group);
    void spawnEffect(const Ref<GameObject>& effect, Transform* parent, const Vec3& position,
                     const Vec3& rotation, const Vec3& size);

    bool isInitialized = false;
    std::vector<int> operations; // indices into Fragments
};

} // namespace peel
