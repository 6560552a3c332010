#include "engine/render/renderer.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/reflect/type_builder.h"

namespace peel {
std::shared_ptr<Material> Renderer::sharedMaterial() const {
    return sharedMaterials.empty() ? nullptr : sharedMaterials.front();
}

void Renderer::setSharedMaterial(std::shared_ptr<Material> m) {
    if (sharedMaterials.empty()) sharedMaterials.resize(1);
    sharedMaterials[0] = std::move(m);
    if (!instanced_.empty()) instanced_[0] = false;
}

void Renderer::setSharedMaterials(std::vector<std::shared_ptr<Material>> list) {
    sharedMaterials = std::move(list);
    instanced_.clear();
}

bool Renderer::isInstance(int slot) const {
    return slot >= 0 && size_t(slot) < instanced_.size() && instanced_[size_t(slot)];
}

// The copy takes over the slot itself, so sharedMaterial() and drawing see it from then on, and
// later calls return the same one. An empty list grows a slot for slot 0 only; other slots that do
// not exist give null.
std::shared_ptr<Material> Renderer::materialAt(int slot) {
    if (slot < 0) return nullptr;
    if (sharedMaterials.empty() && slot == 0) sharedMaterials.resize(1);
    if (size_t(slot) >= sharedMaterials.size()) return nullptr;
    if (instanced_.size() < sharedMaterials.size()) instanced_.resize(sharedMaterials.size(), false);
    auto& m = sharedMaterials[size_t(slot)];
    if (!instanced_[size_t(slot)]) {
        auto copy =
            m ? std::make_shared<Material>(*m) : std::make_shared<Material>(Shader::find("shaders/lit"));
        std::string base = m ? m->name : std::string("Default-Material");
        copy->name = base + " (Instance)";
        // copiedFrom keeps the path of the asset, while the copy itself has none.
        if (!copy->path.empty()) copy->copiedFrom = copy->path;
        copy->path.clear();
        m = copy;
        instanced_[size_t(slot)] = true;
    }
    return m;
}

std::shared_ptr<Material> Renderer::material() {
    return materialAt(0);
}

const std::vector<std::shared_ptr<Material>>& Renderer::materials() {
    for (int i = 0; i < int(sharedMaterials.size()); ++i)
        materialAt(i);
    return sharedMaterials;
}

Bounds Renderer::bounds() const {
    RenderSource s = source();
    if (!s.mesh) return {transform().position(), Vec3(0)};
    return s.mesh->bounds().transformed(s.model);
}

void Renderer::onEnable() {
    scene().enabledList<Renderer>().push_back(Ref<Renderer>(this));
}

void Renderer::onDisable() {
    auto& list = scene().enabledList<Renderer>();
    list.erase(std::remove_if(list.begin(), list.end(),
                              [this](const Ref<Renderer>& r) { return !r || r.get() == this; }),
               list.end());
}

std::vector<Renderer*> Renderer::all(const Scene& scene) {
    std::vector<Renderer*> out;
    all(scene, out);
    return out;
}

void Renderer::all(const Scene& scene, std::vector<Renderer*>& out) {
    out.clear();
    auto& list = scene.enabledList<Renderer>();
    size_t keep = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        Renderer* r = list[i].get();
        if (!r) continue;
        list[keep++] = list[i];
        out.push_back(r);
    }
    list.resize(keep);
}

PEEL_REFLECT(Renderer, "Renderer") {
    type.doc("Base of everything drawn: its material list and its own material instances. sharedMaterials "
             "are the assets as set in the scene; material() and materials() give this renderer its own "
             "copies, named \"<name> (Instance)\", so that changing them does not change other renderers.");
    type.base<Component>()
        .field("materials", &Renderer::sharedMaterials)
        .doc("Instances of every slot.")
        .field("sortingOrder", &Renderer::sortingOrder)
        .doc("Drawing order among transparent renderers: higher draws later.")
        .property("material", &Renderer::sharedMaterial, &Renderer::setSharedMaterial)
        .doc("The renderer's own instance of slot 0 (made at the first call).")
        .property("sharedMaterial", &Renderer::sharedMaterial, &Renderer::setSharedMaterial)
        .doc("The first material as set in the scene (shared with other renderers).")
        .property("isVisible", &Renderer::isVisible)
        .doc("Whether a camera drew it in the last frame.")
        .abstract();
}

} // namespace peel
