#pragma once
#include <memory>
#include <string>

#include "engine/core/asset.h"
#include "engine/render/gpu_resource.h"

namespace peel {

enum class BlendMode { Opaque, Alpha, Additive };

// A GLSL program: a vertex and a fragment body written to compile both as
// "#version 330 core" and as "#version 300 es" (the device adds the version
// line and the precision statement). Loaded from assets/shaders/<name>.vert
// and .frag by the path "shaders/<name>".
class Shader : public Asset, public GpuResource {
public:
    std::string vertexSource;
    std::string fragmentSource;
    BlendMode blend = BlendMode::Opaque;
    bool depthWrite = true;
    bool cull = true;
    int renderQueue = 2000; // opaque 2000, transparent 3000 and later

    // "shaders/lit" -> the two files; null and an error naming the file when missing.
    // Shaders are cached by path.
    static std::shared_ptr<Shader> find(const std::string& path);
    // The same, leaving the reason in `error` instead of the log.
    static std::shared_ptr<Shader> load(const std::string& path, std::string& error);
    // The shader of `path`, if one is in use, read again from its files in
    // place: the device builds it anew. False (with the error) when the files
    // cannot be read; the shader in use is then left as it was.
    static bool reload(const std::string& path, std::string& error);

    bool takeContentsOf(const Asset& fresh) override;

private:
    static std::shared_ptr<Shader> read(const std::string& path, std::string& error);
};

// The folder assets are read from (PEELRUN_ASSETS, else the source tree's).
std::string assetRoot();
void setAssetRoot(std::string root);
// The full path of a file under assets/, empty when `relative` would leave it.
std::string assetFile(const std::string& relative);
bool readTextFile(const std::string& file, std::string& out);

} // namespace peel
