/*
 * Cuts a fragment's geometry off the renderers that carry it. Dismember only queues an index into
 * Fragments; the routine started in awake takes requests from the front, finds the enclosing
 * fragment and hands its renderers to CutSkinnedMesh. That marks vertices in SelectionMask and
 * leaves, moves or splits the renderer according to whether none, all or some are marked.
 * SkinnedMeshes records which fragment holds which renderer. Selection and rebinding read the bone
 * hierarchy, so the cut bone is reparented only after its renderers are done.
 */
#include "kit/characters/ragdoll_dismemberment_visual.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/lod_group.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/services/thread_pool.h"
#include "kit/characters/mesh_extensions.h"

namespace peel {

namespace {
bool atOrBelow(const Transform* t, const Transform* ancestor) {
    return t && ancestor && t->isChildOf(*ancestor);
}
} // namespace

void RagdollDismembermentVisual::Reset() {
    BodyFragment root;
    root.Name = "ROOT";
    root.bone = Ref<Transform>(&transform());
    root.color = Color(0, 0, 0, 1);
    Fragments = {root};
}

void RagdollDismembermentVisual::awake() {
    if (Fragments.empty()) Reset();
    startRoutine(DismemberManager());
}

// An unknown name is logged and queues nothing. Renderers are gathered once, at the first accepted
// request, so ones added under the root later are not picked up.
void RagdollDismembermentVisual::Dismember(std::string FragmentName) {
    auto it = std::find_if(Fragments.begin(), Fragments.end(),
                           [&](const BodyFragment& f) { return f.Name == FragmentName; });
    if (it == Fragments.end()) {
        logError("Fragment with name " + FragmentName + " not found!");
        return;
    }
    if (!isInitialized) {
        Init();
        isInitialized = true;
    }
    operations.push_back(int(it - Fragments.begin()));
}

// Gives entry 0 every renderer found under the root bone, which makes it the enclosing fragment
// for the first cut. An empty root bone falls back to this component's own transform.
void RagdollDismembermentVisual::Init() {
    BodyFragment& root = Fragments.front();
    if (!root.bone) root.bone = Ref<Transform>(&transform());
    root.SkinnedMeshes.clear();
    for (SkinnedMeshRenderer* r : root.bone->gameObject().getComponentsInChildren<SkinnedMeshRenderer>()) {
        // Cuts change only this renderer's own copy, never a mesh others share.
        if (r->sharedMesh) r->sharedMesh = MeshExtensions::Copy(*r->sharedMesh);
        root.SkinnedMeshes.push_back(Ref<SkinnedMeshRenderer>(r));
    }
}

// Marks all three corners of each triangle whose centre lies in the fragment's box. Vertices are
// not tested alone, so a marked corner may itself lie outside the box.
void RagdollDismembermentVisual::GetSelection(SkinnedMeshRenderer& renderer, const BodyFragment& fragment,
                                              SelectionMode mode) {
    const Mesh* mesh = renderer.sharedMesh.get();
    size_t n = mesh ? size_t(mesh->vertexCount()) : 0;
    // The mask grows but never shrinks here, so entries past n may be left from a larger mesh;
    // SelectionMaskLength bounds the part that counts.
    if (SelectionMask.size() < n) SelectionMask.assign(n, false);
    SelectionMaskLength = int(n);
    // Clearing comes before the early returns, so a fragment with no usable box or bone still
    // leaves a cleared mask for the Add calls after it.
    if (mode == SelectionMode::Replace) std::fill_n(SelectionMask.begin(), n, false);
    const Transform* bone = fragment.bone.get();
    if (!mesh || !bone || fragment.Size.x == 0 || fragment.Size.y == 0 || fragment.Size.z == 0) return;
    auto found = std::find_if(renderer.bones.begin(), renderer.bones.end(),
                              [&](const Ref<Transform>& b) { return b.get() == bone; });
    if (found == renderer.bones.end()) return;
    size_t k = size_t(found - renderer.bones.begin());
    if (k >= mesh->bindposes().size()) return;
    Mat4 box = math::trs(fragment.Position, math::euler(fragment.Rotation), fragment.Size);
    // M takes a mesh-space point into the bone's space and then into the box's, where the box is a
    // unit cube round the origin. With Position.x 1, Size.x 2 and no rotation, a bone-space x of
    // 1.5 becomes 0.25, inside; 2 becomes 0.5, outside because the bounds are strict.
    Mat4 M = glm::inverse(box) * mesh->bindposes()[k];
    const std::vector<Vec3>& v = mesh->vertices();
    auto inside = [](float c) { return c > -0.5f && c < 0.5f; };
    for (int s = 0; s < mesh->subMeshCount(); ++s) {
        const SubMesh& sub = mesh->subMesh(s);
        if (sub.topology != MeshTopology::Triangles) continue;
        for (size_t p = 0; p + 2 < sub.indices.size(); p += 3) {
            size_t a = sub.indices[p] + size_t(sub.baseVertex),
                   b = sub.indices[p + 1] + size_t(sub.baseVertex),
                   c = sub.indices[p + 2] + size_t(sub.baseVertex);
            if (a >= n || b >= n || c >= n) continue;
            Vec3 centre = (v[a] + v[b] + v[c]) / 3.0f;
            Vec3 q = Vec3(M * Vec4(centre, 1));
            if (inside(q.x) && inside(q.y) && inside(q.z))
                SelectionMask[a] = SelectionMask[b] = SelectionMask[c] = true;
        }
    }
}

// Judges only the first SelectionMaskLength entries, clamped to the mask's real size. An empty
// mesh gives Empty; marks of true, false, true give Mixed.
RagdollDismembermentVisual::SelectionStatus RagdollDismembermentVisual::GetSelectionStatus() const {
    size_t n = std::min(size_t(std::max(SelectionMaskLength, 0)), SelectionMask.size());
    auto end = SelectionMask.begin() + std::ptrdiff_t(n);
    bool any = std::find(SelectionMask.begin(), end, true) != end;
    if (!any) return SelectionStatus::Empty;
    bool all = std::find(SelectionMask.begin(), end, false) == end;
    return all ? SelectionStatus::Full : SelectionStatus::Mixed;
}

// Points the bone slots on one side of the cut at a single target and gives them its bind pose, so
// vertices weighted to them follow the target. With hip above thigh above shin and a cut at the
// thigh, ReplaceChildren turns the shin's slot into the hip, and ReplaceParents turns the hip's
// slot into the thigh. No slot is removed, so the vertices' bone indices stay valid.
void RagdollDismembermentVisual::ReplaceBindposes(SkinnedMeshRenderer& renderer, Transform& bone,
                                                  BindposeReplacementMode mode) {
    Mesh* mesh = renderer.sharedMesh.get();
    Transform* parent = bone.parent();
    Transform* target = mode == BindposeReplacementMode::ReplaceParents ? &bone : parent;
    if (!mesh || !target) return;
    auto found = std::find_if(renderer.bones.begin(), renderer.bones.end(),
                              [&](const Ref<Transform>& b) { return b.get() == target; });
    std::vector<Mat4> bindposes = mesh->bindposes();
    size_t t = size_t(found - renderer.bones.begin());
    if (found == renderer.bones.end() || t >= bindposes.size()) {
        logWarning(cat("RagdollDismembermentVisual on \"", gameObject().name(), "\": bone \"",
                       target->gameObject().name(), "\" is not bound in renderer \"",
                       renderer.gameObject().name(), "\"; its bones are left as they were"));
        return;
    }
    std::vector<Ref<Transform>> bones = renderer.bones;
    for (size_t j = 0; j < bones.size() && j < bindposes.size(); ++j) {
        bool below = atOrBelow(bones[j].get(), &bone);
        if (mode == BindposeReplacementMode::ReplaceChildren ? below : !below) {
            bones[j] = Ref<Transform>(target);
            bindposes[j] = bindposes[t];
        }
    }
    renderer.bones = std::move(bones);
    mesh->setBindposes(bindposes);
}

// Returns true only when the renderer was moved whole and destroyed, which tells the caller to
// take it off the enclosing fragment's list. In the other cases it stays listed.
RoutineOf<bool> RagdollDismembermentVisual::CutSkinnedMesh(Ref<SkinnedMeshRenderer> rendererRef,
                                                           int fragment) {
    SkinnedMeshRenderer* R = rendererRef.get();
    Transform* bone = Fragments[size_t(fragment)].bone.get();
    if (!R || !bone) co_return false;
    bool first = true;
    // The mask becomes the union of the boxes of all fragments at or below the cut bone, so
    // cutting a forearm takes a separately described hand with it.
    for (const BodyFragment& f : Fragments) {
        if (!atOrBelow(f.bone.get(), bone)) continue;
        GetSelection(*R, f, first ? SelectionMode::Replace : SelectionMode::Add);
        first = false;
    }
    SelectionStatus status = GetSelectionStatus();
    // No geometry leaves, but slots below the cut bone are still rebound to its parent; otherwise
    // stray weights would pull this renderer along with the departing bone.
    if (status == SelectionStatus::Empty) {
        ReplaceBindposes(*R, *bone, BindposeReplacementMode::ReplaceChildren);
        co_return false;
    }
    SkinnedMeshRenderer& C = MeshExtensions::Copy(*R, bone->gameObject());
    Ref<SkinnedMeshRenderer> copy(C);
    Fragments[size_t(fragment)].SkinnedMeshes.push_back(copy);
    C.rootBone = Ref<Transform>(bone);
    if (status == SelectionStatus::Full) {
        scene().destroy(*R);
        // The copy shares the mesh that only the destroyed renderer used.
        ReplaceBindposes(C, *bone, BindposeReplacementMode::ReplaceParents);
        co_return true;
    }
    std::shared_ptr<Mesh> separated =
        co_await MeshExtensions::SimpleSplit(R->sharedMesh, SelectionMask, engine().find<ThreadPool>());
    // Raw pointers taken before the wait may be dangling now, so all three are looked up again.
    SkinnedMeshRenderer* r = rendererRef.get();
    SkinnedMeshRenderer* c = copy.get();
    Transform* b = Fragments[size_t(fragment)].bone.get();
    if (!r || !c || !b) co_return false;
    // The copy needs its own mesh before the two rebinds, because each writes different bind poses
    // into its renderer's mesh.
    c->sharedMesh = separated;
    ReplaceBindposes(*r, *b, BindposeReplacementMode::ReplaceChildren);
    ReplaceBindposes(*c, *b, BindposeReplacementMode::ReplaceParents);
    co_return false;
}

void RagdollDismembermentVisual::spawnEffect(const Ref<GameObject>& effect, Transform* parent,
                                             const Vec3& position, const Vec3& rotation, const Vec3& size) {
    const GameObject* original = effect.get();
    if (!original || !parent) return;
    GameObject& clone = scene().instantiate(*original, parent);
    clone.transform().setLocalPosition(position);
    clone.transform().setLocalRotation(math::euler(rotation));
    clone.transform().setLocalScale(size);
}

// Gives the cut piece its own LOD group with the source's levels and size, refilled by the last
// character of each renderer's object name: Arm_LOD1 goes into level 1. Copied renderers keep the
// original's name, so the digit survives a cut.
void RagdollDismembermentVisual::CloneLODGroupForFragment(const BodyFragment& fragment,
                                                          const LODGroup& group) {
    Transform* bone = fragment.bone.get();
    if (!bone) return;
    auto& lod = bone->gameObject().addComponent<LODGroup>();
    std::vector<LOD> levels = group.GetLODs();
    for (size_t i = 0; i < levels.size(); ++i) {
        levels[i].renderers.clear();
        if (i > 9) continue;
        char digit = char('0' + i);
        for (const Ref<SkinnedMeshRenderer>& r : fragment.SkinnedMeshes) {
            SkinnedMeshRenderer* renderer = r.get();
            if (!renderer) continue;
            const std::string& name = renderer->gameObject().name();
            if (!name.empty() && name.back() == digit) levels[i].renderers.push_back(Ref<Renderer>(renderer));
        }
    }
    lod.size = group.size;
    lod.SetLODs(levels);
}

Routine RagdollDismembermentVisual::DismemberManager() {
    while (true) {
        if (operations.empty()) {
            co_await NextFrame{};
            continue;
        }
        // Copied by value, since new requests may reallocate operations during the waits below.
        // The request stays at the front until its cut is finished.
        const int F = operations.front();
        Transform* fBone = Fragments[size_t(F)].bone.get();
        std::vector<const BodyFragment*> candidates;
        for (size_t i = 0; i < Fragments.size(); ++i) {
            const BodyFragment& f = Fragments[i];
            // An encloser must hold renderers and have a bone above the cut one. After an arm is
            // cut, its fragment can hold renderers itself, so a later hand cut can choose it.
            if (int(i) == F || f.SkinnedMeshes.empty() || !fBone || !f.bone || !fBone->isChildOf(*f.bone))
                continue;
            candidates.push_back(&f);
        }
        const BodyFragment* nearest =
            candidates.empty() ? nullptr : Fragments[size_t(F)].GetNearestParent(candidates);
        if (!nearest) {
            // Nothing encloses it any more (already cut, or nothing to cut): dropped quietly.
            operations.erase(operations.begin());
            continue;
        }
        // Kept as an index, which stays usable if Fragments reallocates during the cuts, unlike
        // the pointer.
        const size_t P = size_t(nearest - Fragments.data());
        // Erasing brings the next renderer into slot i, so i advances only when one stays.
        // CutSkinnedMesh appends to fragment F's list, and P differs from F.
        for (size_t i = 0; i < Fragments[P].SkinnedMeshes.size();) {
            bool movedWhole = co_await CutSkinnedMesh(Fragments[P].SkinnedMeshes[i], F);
            if (movedWhole)
                Fragments[P].SkinnedMeshes.erase(Fragments[P].SkinnedMeshes.begin() + std::ptrdiff_t(i));
            else
                ++i;
        }
        BodyFragment& cut = Fragments[size_t(F)];
        Transform* bone = cut.bone.get();
        if (bone) {
            spawnEffect(cut.BoneEffect, bone, cut.BoneEffectPosition, cut.BoneEffectRotation,
                        cut.BoneEffectSize);
            spawnEffect(cut.BoneParentEffect, bone->parent(), cut.BoneParentEffectPosition,
                        cut.BoneParentEffectRotation, cut.BoneParentEffectSize);
            if (const LODGroup* group = gameObject().getComponentInChildren<LODGroup>())
                CloneLODGroupForFragment(cut, *group);
            // The rebinds and the parent effect above need the bone's old parent, so this comes
            // after them. The bone ends up as a sibling of the root bone.
            Transform* rootBone = Fragments.front().bone.get();
            bone->setParent(rootBone ? rootBone->parent() : nullptr, true);
        }
        // The reference cut points into Fragments, which a listener may change, so the name is
        // passed as a copy.
        std::string name = cut.Name;
        OnDismemberCompleted.invoke(name);
        if (!operations.empty()) operations.erase(operations.begin());
    }
}

PEEL_REFLECT(RagdollDismembermentVisual::SelectionMode, "RagdollDismembermentVisual.SelectionMode") {
    type.doc(
        "How a selection treats the vertex mask: Add marks further vertices, Replace clears the mask first.");
    using M = RagdollDismembermentVisual::SelectionMode;
    type.enumerator("Add", M::Add).enumerator("Replace", M::Replace);
}
PEEL_REFLECT(RagdollDismembermentVisual::SelectionStatus, "RagdollDismembermentVisual.SelectionStatus") {
    type.doc("How much of a mesh the current vertex mask selects: none, some or all.");
    using S = RagdollDismembermentVisual::SelectionStatus;
    type.enumerator("Empty", S::Empty).enumerator("Mixed", S::Mixed).enumerator("Full", S::Full);
}
// ReplaceParents is used on the piece that leaves, ReplaceChildren on the body that stays.
PEEL_REFLECT(RagdollDismembermentVisual::BindposeReplacementMode,
             "RagdollDismembermentVisual.BindposeReplacementMode") {
    type.doc("Which side of a cut takes new bind poses when a split mesh is rebound: the parents' side or "
             "the children's.");
    using B = RagdollDismembermentVisual::BindposeReplacementMode;
    type.enumerator("ReplaceParents", B::ReplaceParents).enumerator("ReplaceChildren", B::ReplaceChildren);
}

PEEL_REFLECT(RagdollDismembermentVisual, "RagdollDismembermentVisual") {
    type.doc("Cuts named parts off a skinned body. Requests queue up and are worked through one at a time "
             "over the following frames: every renderer of the nearest enclosing part is split into what "
             "stays and what leaves, each side is rebound to follow only its own bones, the cut effects are "
             "spawned, the part's bone leaves the skeleton, and OnDismemberCompleted names the part.");
    using V = RagdollDismembermentVisual;
    type.base<Component>()
        .field("OnDismemberCompleted", &V::OnDismemberCompleted, HeaderAttribute("Events"))
        .doc("Invoked with the fragment's Name when its cut is complete.")
        .field("Fragments", &V::Fragments)
        .doc("The body description; entry 0 is the root fragment.")
        .field("SelectionMaskLength", &V::SelectionMaskLength)
        .doc("Vertex count of the mesh of the latest selection: the valid prefix of SelectionMask.")
        .operation("Dismember", &V::Dismember)
        .doc("Queues the cut of the fragment with this name; the cut runs over the following frames.")
        .operation("Reset", &V::Reset)
        .doc("Puts every cut part back: the body whole again.");
}

} // namespace peel
