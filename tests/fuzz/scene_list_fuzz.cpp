// Feeds arbitrary bytes to the scene list reader: no crash, and either a list
// whose every entry is a distinct file under assets/, or problems that name
// the file and a pointer.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "engine/scene/asset_paths.h"
#include "engine/scene/scene_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace peel;
    static const bool rooted = [] {
#ifdef PEELRUN_FUZZ_ASSETS
        setAssetsRoot(PEELRUN_FUZZ_ASSETS);
#endif
        return true;
    }();
    (void)rooted;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> errors;
    auto list = parseSceneList(text, "scenes.json", errors);
    if (list.has_value() == !errors.empty()) std::abort();
    for (const std::string& e : errors)
        if (e.rfind("scenes.json: /", 0) != 0) std::abort();
    if (list) {
        std::set<std::string> seen(list->scenes.begin(), list->scenes.end());
        if (seen.size() != list->scenes.size()) std::abort();
        for (auto& s : list->scenes) {
            std::string why;
            if (!resolveAssetPath(s, why)) std::abort();
        }
    }
    return 0;
}
