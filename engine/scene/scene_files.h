#pragma once
// The files a scene's text leads to, for watching them: the templates it
// places, the asset files its fields name (materials, clips, sound recipes)
// and what those name in turn (a material's shader, "shaders/x", is the pair
// x.vert and x.frag). Built-in assets that have no file ("meshes/cube") are
// not among them. Every path goes through the asset-path rule.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace peel {

struct UsedFile {
    std::filesystem::path file;
    std::string assetPath; // as the files name it ("materials/ground.json", "shaders/lit")
};

std::vector<UsedFile> filesUsedBy(std::string_view sceneText);

} // namespace peel
