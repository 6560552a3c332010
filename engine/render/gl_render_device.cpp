#include "engine/render/gl_render_device.h"

#include "engine/render/gl_api.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "engine/core/log.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/ui/draw_list.h"

namespace peel {

namespace {

enum Attr : GLuint {
    APos = 0,
    ANormal = 1,
    AUv = 2,
    ATangent = 3,
    AColor = 4,
    ABones = 5,
    AWeights = 6,
    AModel = 8, // an instanced draw's model matrix, four columns: 8 to 11
    AInstanceColor = 12,
    AInstanceEmission = 13,
};

// What an instanced draw gives each instance. Materials that differ only in
// the colours an instanced shader reads per instance ("i_Color" for
// "_Color", "i_EmissionColor" for "_EmissionColor") share one draw.
struct Instance {
    Mat4 model;
    Vec4 color;
    Vec4 emission;
};
enum PerInstance : unsigned { InstanceColor = 1, InstanceEmission = 2 };

// A material's vec4 property as the shader reads it: a colour, else a
// vector, else white for "_Color" and zero for anything else.
Vec4 vec4Property(const Material& m, const std::string& name) {
    if (auto c = m.colors().find(name); c != m.colors().end()) return c->second.vec();
    if (auto k = m.vectors().find(name); k != m.vectors().end()) return k->second;
    return name == "_Color" ? Vec4(1) : Vec4(0);
}

// Two materials that draw alike, but for the colours taken per instance.
bool drawAlike(const Material& a, const Material& b, unsigned perInstance) {
    if (a.floats() != b.floats() || a.vectors() != b.vectors()) return false;
    if (a.textures().size() != b.textures().size()) return false;
    for (auto ia = a.textures().begin(), ib = b.textures().begin(); ia != a.textures().end(); ++ia, ++ib)
        if (ia->first != ib->first || ia->second.texture != ib->second.texture ||
            ia->second.offset != ib->second.offset || ia->second.scale != ib->second.scale)
            return false;
    auto own = [&](const std::string& name) {
        return (name == "_Color" && (perInstance & InstanceColor)) ||
               (name == "_EmissionColor" && (perInstance & InstanceEmission));
    };
    for (const auto& [name, c] : a.colors())
        if (!own(name) && (!b.colors().count(name) || b.colors().at(name).vec() != c.vec())) return false;
    for (const auto& [name, c] : b.colors())
        if (!own(name) && !a.colors().count(name)) return false;
    return true;
}

struct GpuMesh {
    GLuint vao = 0;
    // One buffer per attribute; `count` elements of it are current (0: the
    // attribute is off and reads its default).
    struct Stream {
        GLuint vbo = 0;
        // Size of the store, which may exceed the data in it when the mesh is dynamic. The two
        // skin streams keep neither this nor `count`, since they are sent whole.
        size_t capacity = 0; // bytes
        size_t count = 0;
    };
    Stream streams[7];
    GLuint ibo = 0;
    size_t indexCapacity = 0; // bytes
    uint64_t version = 0;
    bool wide = false;
    bool hasSkin = false;
    bool instanceStreams = false; // attributes 8 to 11 read the instance buffer once per instance
    // What the index buffer was made from: indices past the last vertex are
    // drawn as the last vertex, so a change of vertex count can change them.
    size_t vertexCount = 0;
    // Set when at least one index was cut to the last vertex. The buffer then depends on
    // `vertexCount` and is built again when that changes.
    bool clamped = false;
    // Already added into the stored indices. It is 0 unless the mesh has exactly one sub-mesh, the
    // case in which appending is possible.
    int baseVertex = 0;
    // The slice of the shared index buffer that belongs to one sub-mesh; its place in `ranges` is
    // the sub-mesh number.
    struct Range {
        size_t offset = 0; // in indices
        GLsizei count = 0;
        GLenum mode = GL_TRIANGLES;
    };
    std::vector<Range> ranges;
};

// The device side of a texture or render target. A plain texture has no `fbo` or `depth` and is
// kept current by `version`; a render target is judged by its size instead.
struct GpuTexture {
    GLuint tex = 0;
    GLuint fbo = 0;
    GLuint depth = 0;
    int width = 0, height = 0;
    uint64_t version = 0;
};

struct Program {
    GLuint id = 0;
    bool ok = false;
    uint64_t version = 0; // of the shader it was built from
    std::unordered_map<std::string, GLint> uniforms;
    std::vector<std::string> samplers;
    // Material-driven uniforms: a material that lacks one gets its default
    // (white for "_Color", zero otherwise) rather than the previous draw's value.
    struct Param {
        std::string name;
        GLenum type;
        GLint loc;
    };
    std::vector<Param> params;
    // The vertex shader can take its model matrix per instance (INSTANCED).
    bool instancable = false;
    unsigned perInstance = 0; // PerInstance: the colours it can take per instance
    uint64_t frameView = 0;   // the view whose camera and light it was last given
    // The last value sent to each uniform: a program keeps its uniforms, so a
    // value already there is not sent again.
    struct Value {
        float v[16];
    };
    std::unordered_map<GLint, Value> sent;
    bool changed(GLint l, const float* v, size_t n) {
        auto [it, fresh] = sent.try_emplace(l);
        if (!fresh && std::memcmp(it->second.v, v, n * sizeof(float)) == 0) return false;
        std::memcpy(it->second.v, v, n * sizeof(float));
        return true;
    }
    GLint loc(const std::string& name) {
        auto it = uniforms.find(name);
        if (it != uniforms.end()) return it->second;
        GLint l = glGetUniformLocation(id, name.c_str());
        uniforms.emplace(name, l);
        return l;
    }
};

} // namespace

struct GlRenderDevice::Impl {
    bool gles;
    bool lost = false; // the context is gone: nothing is drawn until it is back
    std::function<void(int&, int&)> drawableSize;
    std::function<void()> swap;
    std::unordered_map<uint64_t, GpuMesh> meshes;
    std::unordered_map<uint64_t, GpuTexture> textures;
    std::unordered_map<uint64_t, Program> programs; // key: shader serial * 4 + instanced * 2 + skinned
    std::shared_ptr<Shader> skyShader, uiShader, blitShader;
    std::shared_ptr<Texture> white;
    std::shared_ptr<Mesh> fullscreen;
    // What the frame is drawn into: the window itself (framebuffer 0), or,
    // when the frame must be read back after it is shown (a screenshot, a
    // test), `kept`, copied to the window at the end.
    GpuTexture screen;
    GpuTexture kept;
    bool keepAlways = false, keepNext = false, keptThisFrame = false;
    GpuTexture scratch; // copy of a blit source that is also its target
    int width = 0, height = 0;
    // The render texture a camera is drawing into (0: the screen). A material
    // may not sample it in the same pass: that is a feedback loop, undefined on
    // every GL, so it reads white there instead.
    uint64_t drawingInto = 0;
    GlUiPainter ui;
    GLuint instanceVbo = 0;
    std::vector<Instance> instances; // scratch: what one view's instanced draws give each instance
    struct Batch {
        size_t first = 0, count = 0; // calls[first, first + count): one mesh, one material
        size_t instance = 0;         // its first matrix in `instances`
    };
    std::vector<Batch> batches; // scratch
    uint64_t viewSerial = 0;    // bumps with every view drawn

    // What GL is set to, so that a value already set is not sent again. The
    // UI and the inspector set GL state their own way: the cache forgets it
    // all where they may have drawn (each view, the overlay, the end of a
    // frame). Uniforms are kept per program, which only this device sets.
    struct State {
        static constexpr GLuint Unknown = ~0u;
        GLuint program = Unknown, vao = Unknown, arrayBuffer = Unknown, fbo = Unknown;
        GLuint unit = Unknown;
        GLuint textures[16];
        int blend = -1, depthWrite = -1, depthTest = -1, cull = -1;
        State() { std::fill(std::begin(textures), std::end(textures), Unknown); }
    } gl;

    void forgetState() { gl = State{}; }
    void useProgram(GLuint id) {
        if (gl.program != id) glUseProgram(id), gl.program = id;
    }
    void bindVao(GLuint vao) {
        if (gl.vao != vao) glBindVertexArray(vao), gl.vao = vao;
    }
    void bindArrayBuffer(GLuint b) {
        if (gl.arrayBuffer != b) glBindBuffer(GL_ARRAY_BUFFER, b), gl.arrayBuffer = b;
    }
    void bindFramebuffer(GLuint fbo) {
        if (gl.fbo != fbo) glBindFramebuffer(GL_FRAMEBUFFER, fbo), gl.fbo = fbo;
    }
    void activeUnit(GLuint unit) {
        if (gl.unit != unit) glActiveTexture(GL_TEXTURE0 + unit), gl.unit = unit;
    }
    void bindTexture(GLuint unit, GLuint tex) {
        if (unit < 16 && gl.textures[unit] == tex) return;
        activeUnit(unit);
        glBindTexture(GL_TEXTURE_2D, tex);
        if (unit < 16) gl.textures[unit] = tex;
    }
    // A texture bound to be filled: on whichever unit is active.
    void bindForUpload(GLuint tex) {
        if (gl.unit == State::Unknown) activeUnit(0);
        bindTexture(gl.unit, tex);
    }
    void toggle(GLenum cap, int& known, bool on) {
        if (known == int(on)) return;
        if (on)
            glEnable(cap);
        else
            glDisable(cap);
        known = int(on);
    }
    void depthTest(bool on) { toggle(GL_DEPTH_TEST, gl.depthTest, on); }
    void cull(bool on) { toggle(GL_CULL_FACE, gl.cull, on); }
    void depthWrite(bool on) {
        if (gl.depthWrite != int(on)) glDepthMask(on ? GL_TRUE : GL_FALSE), gl.depthWrite = int(on);
    }
    void blend(BlendMode mode) {
        const int m = int(mode);
        if (gl.blend == m) return;
        if (mode == BlendMode::Opaque) {
            glDisable(GL_BLEND);
        } else {
            if (gl.blend <= int(BlendMode::Opaque)) glEnable(GL_BLEND);
            if (mode == BlendMode::Alpha)
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            else
                glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        }
        gl.blend = m;
    }
    void uniform(Program& p, GLint l, const Vec4& v) {
        if (l >= 0 && p.changed(l, &v.x, 4)) glUniform4f(l, v.x, v.y, v.z, v.w);
    }
    void uniform(Program& p, GLint l, const Vec3& v) {
        if (l >= 0 && p.changed(l, &v.x, 3)) glUniform3f(l, v.x, v.y, v.z);
    }
    void uniform(Program& p, GLint l, float v) {
        if (l >= 0 && p.changed(l, &v, 1)) glUniform1f(l, v);
    }
    void uniform(Program& p, GLint l, const Mat4& m) {
        if (l >= 0 && p.changed(l, &m[0][0], 16)) glUniformMatrix4fv(l, 1, GL_FALSE, &m[0][0]);
    }

    // Leaves the old names in `m`, so the entry must be erased or abandoned afterwards. GL ignores
    // names that are 0, such as streams never used.
    void release(GpuMesh& m) {
        for (auto& st : m.streams)
            glDeleteBuffers(1, &st.vbo);
        glDeleteBuffers(1, &m.ibo);
        glDeleteVertexArrays(1, &m.vao);
    }
    // Ends with all fields zero, so a second call does nothing and makeTarget can fill the same
    // object again.
    void release(GpuTexture& t) {
        if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
        if (t.depth) glDeleteRenderbuffers(1, &t.depth);
        if (t.tex) glDeleteTextures(1, &t.tex);
        t = {};
    }

    void freeReleased() {
        for (uint64_t s : GpuResource::takeReleased()) {
            if (auto it = meshes.find(s); it != meshes.end()) {
                release(it->second);
                meshes.erase(it);
            }
            if (auto it = textures.find(s); it != textures.end()) {
                release(it->second);
                textures.erase(it);
            }
            for (uint64_t k = s * 4; k < s * 4 + 4; ++k)
                if (auto it = programs.find(k); it != programs.end()) {
                    glDeleteProgram(it->second.id);
                    programs.erase(it);
                }
        }
    }

    GLuint compile(GLenum kind, const std::string& body, const std::string& defines,
                   const std::string& name) {
        // On phones fragments work at medium precision (half floats, where the
        // GPU has them): colours and normals need no more. A fragment shader
        // that does (the sky's far point) asks for highp itself. Vertices stay
        // at high precision. The desktop ignores precision.
        std::string head = !gles ? "#version 330 core\n"
                           : kind == GL_VERTEX_SHADER
                               ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                               : "#version 300 es\nprecision mediump float;\nprecision highp int;\n";
        std::string src = head + defines + "#line 1\n" + body;
        GLuint s = glCreateShader(kind);
        const char* p = src.c_str();
        glShaderSource(s, 1, &p, nullptr);
        glCompileShader(s);
        GLint ok = 0;
        glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            char logText[4096];
            glGetShaderInfoLog(s, sizeof logText, nullptr, logText);
            logError(cat("Shader ", name, (kind == GL_VERTEX_SHADER ? ".vert" : ".frag"), ": ", logText));
            glDeleteShader(s);
            return 0;
        }
        return s;
    }

    // The program of a shader, built again when its sources changed (a file
    // reloaded while running); a change that does not build leaves the last
    // good program in use.
    Program* program(const Shader* shader, bool skinned, bool instanced = false) {
        if (!shader) return nullptr;
        uint64_t key = shader->serial() * 4 + (instanced ? 2 : 0) + (skinned ? 1 : 0);
        auto it = programs.find(key);
        if (it != programs.end() && it->second.version == shader->version())
            return it->second.ok ? &it->second : nullptr;
        Program fresh;
        fresh.version = shader->version();
        build(shader, skinned, instanced, fresh);
        if (it == programs.end()) it = programs.emplace(key, Program{}).first;
        Program& old = it->second;
        if (!fresh.ok && old.ok) {
            if (fresh.id) glDeleteProgram(fresh.id);
            old.version = shader->version();
            return &old;
        }
        if (old.id) glDeleteProgram(old.id);
        old = std::move(fresh);
        return old.ok ? &old : nullptr;
    }

    void build(const Shader* shader, bool skinned, bool instanced, Program& p) {
        std::string bones = "#define MAX_BONES " + std::to_string(SkinnedMeshRenderer::MaxBones) + "\n";
        std::string defines = skinned ? "#define SKINNED 1\n" + bones : bones;
        if (instanced) defines += "#define INSTANCED 1\n";
        if (gles) defines += "#define GLES 1\n";
        GLuint vs = compile(GL_VERTEX_SHADER, shader->vertexSource, defines, shader->name);
        GLuint fs = compile(GL_FRAGMENT_SHADER, shader->fragmentSource, defines, shader->name);
        if (!vs || !fs) {
            if (vs) glDeleteShader(vs);
            if (fs) glDeleteShader(fs);
            return;
        }
        p.id = glCreateProgram();
        glAttachShader(p.id, vs);
        glAttachShader(p.id, fs);
        glBindAttribLocation(p.id, APos, "a_position");
        glBindAttribLocation(p.id, ANormal, "a_normal");
        glBindAttribLocation(p.id, AUv, "a_uv");
        glBindAttribLocation(p.id, ATangent, "a_tangent");
        glBindAttribLocation(p.id, AColor, "a_color");
        glBindAttribLocation(p.id, ABones, "a_bones");
        glBindAttribLocation(p.id, AWeights, "a_weights");
        glBindAttribLocation(p.id, AModel, "a_model");
        glBindAttribLocation(p.id, AInstanceColor, "i_Color");
        glBindAttribLocation(p.id, AInstanceEmission, "i_EmissionColor");
        glLinkProgram(p.id);
        glDeleteShader(vs);
        glDeleteShader(fs);
        GLint ok = 0;
        glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
        if (!ok) {
            char logText[4096];
            glGetProgramInfoLog(p.id, sizeof logText, nullptr, logText);
            logError(cat("Shader ", shader->name, ": link failed: ", logText));
            return;
        }
        p.instancable = !skinned && shader->vertexSource.find("INSTANCED") != std::string::npos;
        if (p.instancable) {
            if (shader->vertexSource.find("i_Color") != std::string::npos) p.perInstance |= InstanceColor;
            if (shader->vertexSource.find("i_EmissionColor") != std::string::npos)
                p.perInstance |= InstanceEmission;
        }
        GLint count = 0;
        glGetProgramiv(p.id, GL_ACTIVE_UNIFORMS, &count);
        for (GLint i = 0; i < count; ++i) {
            char nm[256];
            GLint size;
            GLenum type;
            glGetActiveUniform(p.id, GLuint(i), sizeof nm, nullptr, &size, &type, nm);
            if (type == GL_SAMPLER_2D)
                p.samplers.push_back(nm);
            else if ((type == GL_FLOAT_VEC4 || type == GL_FLOAT) && std::strncmp(nm, "u_", 2) != 0) {
                std::string n = nm;
                if (n.size() > 3 && n.compare(n.size() - 3, 3, "_ST") == 0) continue;
                p.params.push_back({n, type, glGetUniformLocation(p.id, nm)});
            }
        }
        // Each sampler reads its own unit, in the order they are listed.
        useProgram(p.id);
        for (size_t i = 0; i < p.samplers.size(); ++i)
            glUniform1i(p.loc(p.samplers[i]), GLint(i));
        p.ok = true;
    }

    // Running total of vertex and index bytes sent since construction; textures and UI vertices
    // are not counted.
    uint64_t uploadedBytes = 0;
    std::vector<MeshChange> changes; // scratch

    GLenum usage(bool dyn) const { return dyn ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW; }

    // Writes `bytes` bytes at `offset` into the buffer bound to `target`, or
    // the whole of `all` (`total` bytes) into a new store when they do not
    // fit. A dynamic mesh's store has room to grow, so that appending to it
    // costs what was appended.
    void write(GLenum target, size_t& capacity, bool whole, size_t offset, size_t bytes, const void* all,
               size_t total, bool dyn) {
        if (whole || total > capacity) {
            // A dynamic mesh with 1200 bytes gets a store of 1800; growing to 1500 later sends
            // just the 300 new bytes. With room to spare the store is made empty and filled
            // afterwards, because glBufferData would otherwise read past the end of `all`.
            capacity = dyn ? total + total / 2 : total;
            glBufferData(target, GLsizeiptr(capacity), capacity == total ? all : nullptr, usage(dyn));
            if (capacity != total) glBufferSubData(target, 0, GLsizeiptr(total), all);
            uploadedBytes += total;
        } else if (bytes > 0) {
            // `all` points at the start of the data, not at the changed part, so the offset
            // applies to the source as well as to the buffer.
            glBufferSubData(target, GLintptr(offset), GLsizeiptr(bytes),
                            static_cast<const char*>(all) + offset);
            uploadedBytes += bytes;
        }
    }

    // One attribute: on with the n values of `data` when it has one per
    // vertex, else off with its default value. [lo, hi) changed since the
    // upload before; `whole` sends it all.
    template <class T>
    void attribute(GpuMesh::Stream& s, GLuint attr, const std::vector<T>& data, GLint comps, size_t n,
                   size_t lo, size_t hi, bool whole, bool dyn, const Vec4& fallback) {
        if (data.size() != n || n == 0) {
            s.count = 0;
            glDisableVertexAttribArray(attr);
            glVertexAttrib4f(attr, fallback.x, fallback.y, fallback.z, fallback.w);
            return;
        }
        hi = std::min(hi, n);
        // Values neither kept from before nor changed now must be sent too.
        whole = whole || s.count == 0 || (hi > lo ? lo > s.count || std::max(s.count, hi) < n : s.count < n);
        if (!s.vbo) glGenBuffers(1, &s.vbo);
        bindArrayBuffer(s.vbo);
        write(GL_ARRAY_BUFFER, s.capacity, whole, lo * sizeof(T), hi > lo ? (hi - lo) * sizeof(T) : 0,
              data.data(), n * sizeof(T), dyn);
        glEnableVertexAttribArray(attr);
        glVertexAttribPointer(attr, comps, GL_FLOAT, GL_FALSE, 0, nullptr);
        s.count = n;
    }

    void skin(GpuMesh& g, const Mesh& m, size_t n) {
        g.hasSkin = m.boneWeights().size() == n && n > 0;
        if (!g.hasSkin) {
            glDisableVertexAttribArray(ABones);
            glVertexAttribI4i(ABones, 0, 0, 0, 0);
            glDisableVertexAttribArray(AWeights);
            glVertexAttrib4f(AWeights, 1, 0, 0, 0);
            return;
        }
        std::vector<int32_t> idx(n * 4);
        std::vector<float> w(n * 4);
        for (size_t i = 0; i < n; ++i) {
            const BoneWeight& b = m.boneWeights()[i];
            int32_t* o = &idx[i * 4];
            o[0] = b.boneIndex0, o[1] = b.boneIndex1, o[2] = b.boneIndex2, o[3] = b.boneIndex3;
            float* f = &w[i * 4];
            f[0] = b.weight0, f[1] = b.weight1, f[2] = b.weight2, f[3] = b.weight3;
        }
        if (!g.streams[ABones].vbo) glGenBuffers(1, &g.streams[ABones].vbo);
        bindArrayBuffer(g.streams[ABones].vbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(idx.size() * 4), idx.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(ABones);
        glVertexAttribIPointer(ABones, 4, GL_INT, 0, nullptr);
        if (!g.streams[AWeights].vbo) glGenBuffers(1, &g.streams[AWeights].vbo);
        bindArrayBuffer(g.streams[AWeights].vbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(w.size() * 4), w.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(AWeights);
        glVertexAttribPointer(AWeights, 4, GL_FLOAT, GL_FALSE, 0, nullptr);
        uploadedBytes += idx.size() * 4 + w.size() * 4;
    }

    // The index buffer holds every sub-mesh in turn with its base vertex
    // applied (GLES 3.0 has no base-vertex draws). Indices appended to a
    // single list go in as they are; anything else builds it again.
    void indices(GpuMesh& g, const Mesh& m, size_t n, bool whole, size_t lo, size_t hi, bool dyn) {
        const bool wide = m.effectiveIndexFormat() == IndexFormat::UInt32;
        const size_t width = wide ? 4 : 2;
        const SubMesh* only = m.subMeshCount() == 1 ? &m.subMesh(0) : nullptr;
        const GLenum mode = only && only->topology == MeshTopology::Lines ? GL_LINES : GL_TRIANGLES;
        // True when the change starts no later than the end of the stored indices and reaches the
        // end of the list, while width, topology and base vertex are as before. Clamped indices
        // rule it out once the vertex count differs, since the older part would be wrong too.
        const bool append = only && g.ibo && g.ranges.size() == 1 && wide == g.wide &&
                            mode == g.ranges[0].mode && only->baseVertex == g.baseVertex &&
                            !(g.clamped && n != g.vertexCount) && lo <= size_t(g.ranges[0].count) &&
                            hi >= only->indices.size();
        // Reasons to build again even when no index was changed.
        const bool stale = !g.ibo || wide != g.wide || (g.clamped && n != g.vertexCount);
        if (!whole && !stale && hi <= lo) return; // the indices on the device are still right
        const uint32_t last = uint32_t(n ? n - 1 : 0);
        // Unsigned addition lets a negative base work by wrapping: index 5 with base -2 gives 3.
        // Index 1 with base -2 wraps to a huge value and, like index 120 in a mesh of 100
        // vertices, becomes 99. In a mesh without vertices everything becomes 0.
        auto drawn = [&](uint32_t i, int base) {
            const uint32_t k = i + uint32_t(base);
            if (k > last) g.clamped = true;
            return std::min(k, last);
        };
        if (!whole && append) {
            std::vector<uint32_t> part;
            part.reserve(hi - lo);
            for (size_t i = lo; i < hi; ++i)
                part.push_back(drawn(only->indices[i], only->baseVertex));
            const size_t total = only->indices.size() * width;
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
            // Going from 300 to 360 16-bit indices writes 60 of them at byte 600. If the longer
            // list does not fit, control falls through to the full build below, which makes a
            // larger store.
            if (total <= g.indexCapacity) {
                if (wide) {
                    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, GLintptr(lo * 4), GLsizeiptr(part.size() * 4),
                                    part.data());
                } else {
                    std::vector<uint16_t> narrow(part.begin(), part.end());
                    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, GLintptr(lo * 2), GLsizeiptr(narrow.size() * 2),
                                    narrow.data());
                }
                uploadedBytes += part.size() * width;
                g.ranges[0].count = GLsizei(only->indices.size());
                g.vertexCount = n;
                return;
            }
        }
        g.wide = wide;
        // Starts afresh, as the append attempt above may have set it; drawn() sets it again while
        // the list is built.
        g.clamped = false;
        g.vertexCount = n;
        g.baseVertex = only ? only->baseVertex : 0;
        g.ranges.clear();
        std::vector<uint32_t> all;
        for (int s = 0; s < m.subMeshCount(); ++s) {
            const SubMesh& sm = m.subMesh(s);
            GpuMesh::Range r;
            r.offset = all.size();
            r.count = GLsizei(sm.indices.size());
            r.mode = sm.topology == MeshTopology::Lines ? GL_LINES : GL_TRIANGLES;
            for (uint32_t i : sm.indices)
                all.push_back(drawn(i, sm.baseVertex));
            g.ranges.push_back(r);
        }
        if (!g.ibo) glGenBuffers(1, &g.ibo);
        // The index buffer binding is part of the bound vertex array, so g.vao must be bound here,
        // which mesh() sees to.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        if (wide) {
            // With `whole` true the offset and size of 0 are not used: a new store is made, with
            // spare room if the mesh is dynamic.
            write(GL_ELEMENT_ARRAY_BUFFER, g.indexCapacity, true, 0, 0, all.data(), all.size() * 4, dyn);
        } else {
            std::vector<uint16_t> narrow(all.begin(), all.end());
            write(GL_ELEMENT_ARRAY_BUFFER, g.indexCapacity, true, 0, 0, narrow.data(), narrow.size() * 2,
                  dyn);
        }
    }

    // The mesh on the device, brought up to date: only what changed since
    // the last upload is sent when the mesh can still tell what that was.
    GpuMesh* mesh(const Mesh& m) {
        GpuMesh& g = meshes[m.serial()];
        if (g.vao && g.version == m.version()) return &g;
        const bool fresh = !g.vao;
        if (fresh) glGenVertexArrays(1, &g.vao);
        bool whole = fresh || !m.changesSince(g.version, changes);
        // What changed, per stream: the union of the ranges written.
        constexpr size_t Streams = size_t(MeshStream::Layout) + 1;
        size_t lo[Streams], hi[Streams];
        std::fill(std::begin(lo), std::end(lo), SIZE_MAX);
        std::fill(std::begin(hi), std::end(hi), 0);
        bool indicesElsewhere = false;
        if (!whole)
            for (const MeshChange& c : changes) {
                const size_t k = size_t(c.stream);
                if (c.stream == MeshStream::Layout) whole = true;
                if (c.stream == MeshStream::Indices && c.subMesh != 0) indicesElsewhere = true;
                lo[k] = std::min(lo[k], c.first);
                hi[k] = std::max(hi[k], c.first + c.count);
            }
        auto range = [&](MeshStream st, size_t& a, size_t& b) {
            a = lo[size_t(st)];
            b = hi[size_t(st)];
            if (a > b) a = b = 0;
        };
        g.version = m.version();
        bindVao(g.vao);
        const size_t n = m.vertices().size();
        const bool dyn = m.dynamic;
        const bool countChanged = n != g.streams[APos].count;
        size_t a, b;
        range(MeshStream::Positions, a, b);
        attribute(g.streams[APos], APos, m.vertices(), 3, n, a, b, whole, dyn, Vec4(0, 0, 0, 1));
        range(MeshStream::Normals, a, b);
        attribute(g.streams[ANormal], ANormal, m.normals(), 3, n, a, b, whole, dyn, Vec4(0, 1, 0, 0));
        range(MeshStream::UV, a, b);
        attribute(g.streams[AUv], AUv, m.uv(), 2, n, a, b, whole, dyn, Vec4(0, 0, 0, 0));
        range(MeshStream::Tangents, a, b);
        attribute(g.streams[ATangent], ATangent, m.tangents(), 4, n, a, b, whole, dyn, Vec4(1, 0, 0, 1));
        range(MeshStream::Colors, a, b);
        attribute(g.streams[AColor], AColor, m.colors(), 4, n, a, b, whole, dyn, Vec4(1, 1, 1, 1));
        range(MeshStream::BoneWeights, a, b);
        if (whole || countChanged || b > a) skin(g, m, n);
        range(MeshStream::Indices, a, b);
        indices(g, m, n, whole || indicesElsewhere, a, b, dyn);
        return &g;
    }

    void makeTarget(GpuTexture& g, int w, int h, int depthBits) {
        release(g);
        // Made in the middle of a pass (a material reading a render texture
        // not drawn yet), it leaves the pass's target bound.
        const GLuint drawing = gl.fbo;
        g.width = w;
        g.height = h;
        glGenTextures(1, &g.tex);
        bindForUpload(g.tex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glGenFramebuffers(1, &g.fbo);
        bindFramebuffer(g.fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, g.tex, 0);
        if (depthBits > 0) {
            glGenRenderbuffers(1, &g.depth);
            glBindRenderbuffer(GL_RENDERBUFFER, g.depth);
            glRenderbufferStorage(GL_RENDERBUFFER,
                                  depthBits <= 16 ? GL_DEPTH_COMPONENT16 : GL_DEPTH_COMPONENT24, w, h);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, g.depth);
        }
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            logError(cat("Render target ", w, " x ", h, ": framebuffer incomplete"));
        glClearColor(0, 0, 0, 0);
        depthWrite(true);
        glClear(GL_COLOR_BUFFER_BIT | (depthBits > 0 ? GL_DEPTH_BUFFER_BIT : 0));
        if (drawing != State::Unknown) bindFramebuffer(drawing);
    }

    GpuTexture* texture(const Texture& t) {
        GpuTexture& g = textures[t.serial()];
        if (t.isRenderTexture()) {
            const auto& rt = static_cast<const RenderTexture&>(t);
            if (!g.tex || g.width != rt.width() || g.height != rt.height())
                makeTarget(g, rt.width(), rt.height(), rt.depth());
            return &g;
        }
        if (g.tex && g.version == t.version()) return &g;
        g.version = t.version();
        if (!g.tex) glGenTextures(1, &g.tex);
        bindForUpload(g.tex);
        g.width = t.width();
        g.height = t.height();
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width(), t.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     t.pixels().data());
        bool linear = t.filterMode == FilterMode::Bilinear;
        if (linear) glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
        GLint wrap = t.wrapMode == WrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        return &g;
    }

    void bindTarget(RenderTexture* target, int& w, int& h) {
        if (target) {
            GpuTexture* g = texture(*target);
            bindFramebuffer(g->fbo);
            w = g->width;
            h = g->height;
        } else {
            bindFramebuffer(screen.fbo);
            w = screen.width;
            h = screen.height;
        }
        glViewport(0, 0, w, h);
    }

    void applyState(const Shader& s) {
        blend(s.blend);
        depthWrite(s.depthWrite);
        cull(s.cull);
    }

    // Material values into the program; samplers the material lacks get white.
    void applyMaterial(Program& p, const Material& m, const Texture* mainOverride) {
        for (const auto& prm : p.params) {
            if (prm.type == GL_FLOAT) {
                auto f = m.floats().find(prm.name);
                uniform(p, prm.loc, f != m.floats().end() ? f->second : 0.0f);
                continue;
            }
            uniform(p, prm.loc, vec4Property(m, prm.name));
        }
        GLuint unit = 0;
        for (const std::string& name : p.samplers) {
            const Texture* t = nullptr;
            Vec2 offset(0), scale(1);
            auto it = m.textures().find(name);
            if (it != m.textures().end()) {
                t = it->second.texture.get();
                offset = it->second.offset;
                scale = it->second.scale;
            }
            if (mainOverride && name == "_MainTex") t = mainOverride;
            if (t && drawingInto && t->serial() == drawingInto) t = nullptr;
            if (!t) t = white.get();
            GpuTexture* g = texture(*t);
            bindTexture(unit, g->tex);
            uniform(p, p.loc(name + "_ST"), Vec4(scale.x, scale.y, offset.x, offset.y));
            ++unit;
        }
    }

    void frameUniforms(Program& p, const ViewSetup& v, const FrameLighting& l) {
        Mat4 vp = v.projection * v.view;
        uniform(p, p.loc("u_viewProj"), vp);
        uniform(p, p.loc("u_view"), v.view);
        if (GLint k = p.loc("u_invViewProj"); k >= 0) uniform(p, k, glm::inverse(vp));
        uniform(p, p.loc("u_cameraPos"), v.cameraPosition);
        uniform(p, p.loc("u_lightDir"), glm::normalize(l.lightDirection));
        uniform(p, p.loc("u_lightColor"), l.lightColor.vec());
        uniform(p, p.loc("u_ambient"), l.ambient.vec());
        uniform(p, p.loc("u_skyColor"), l.sky.vec());
        uniform(p, p.loc("u_horizonColor"), l.horizon.vec());
        uniform(p, p.loc("u_groundColor"), l.ground.vec());
        uniform(p, p.loc("u_time"), l.time);
    }

    void drawFullscreen(Program& p) {
        ++glCountsNow.fullscreenPasses;
        GpuMesh* g = mesh(*fullscreen);
        bindVao(g->vao);
        glDrawElements(GL_TRIANGLES, g->ranges[0].count, GL_UNSIGNED_SHORT, nullptr);
    }

    // The sky fills what the scene left empty: drawn after the opaque
    // surfaces, at the far plane, where the depth buffer is still clear.
    void drawSky(const ViewSetup& view, const FrameLighting& light) {
        Program* p = skyShader ? program(skyShader.get(), false) : nullptr;
        if (!p) return;
        useProgram(p->id);
        if (p->frameView != viewSerial) {
            frameUniforms(*p, view, light);
            p->frameView = viewSerial;
        }
        cull(false);
        depthWrite(false);
        depthTest(true);
        blend(BlendMode::Opaque);
        drawFullscreen(*p);
    }

    // Draws that must come after the sky: whatever blends, or does not write
    // depth (the sky would cover it), and the transparent queues.
    static bool afterSky(const DrawCall& c) {
        const Shader& s = *c.material->shader;
        return c.queue >= 2500 || s.blend != BlendMode::Opaque || !s.depthWrite;
    }

    static bool sameBatch(const DrawCall& a, const DrawCall& b, unsigned perInstance) {
        if (b.skin || a.mesh != b.mesh || a.subMesh != b.subMesh || a.queue != b.queue || !b.material)
            return false;
        if (a.material == b.material) return true;
        return a.material->shader == b.material->shader && drawAlike(*a.material, *b.material, perInstance);
    }

    // The calls in runs of one mesh with one material (or materials alike but
    // for their per-instance colours), and what each instance of the runs of
    // more than one (drawn instanced) needs, sent in one upload.
    void makeBatches(std::span<const DrawCall> calls) {
        batches.clear();
        instances.clear();
        for (size_t i = 0; i < calls.size();) {
            const DrawCall& c = calls[i];
            size_t j = i + 1;
            if (!c.skin && c.mesh && c.material && c.material->shader) {
                Program* p = program(c.material->shader.get(), false);
                if (p && p->instancable)
                    while (j < calls.size() && sameBatch(c, calls[j], p->perInstance))
                        ++j;
            }
            Batch b{i, j - i, instances.size()};
            if (b.count > 1)
                for (size_t k = i; k < j; ++k) {
                    const Material& m = *calls[k].material;
                    instances.push_back(
                        {calls[k].model, vec4Property(m, "_Color"), vec4Property(m, "_EmissionColor")});
                }
            batches.push_back(b);
            i = j;
        }
        if (instances.empty()) return;
        if (!instanceVbo) glGenBuffers(1, &instanceVbo);
        bindArrayBuffer(instanceVbo);
        // A new store each view: the driver need not wait for draws still
        // reading the last one.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instances.size() * sizeof(Instance)), instances.data(),
                     GL_STREAM_DRAW);
    }

    // Attributes 8 to 13 of a mesh read the instances from `first` on: the
    // model matrix's four columns, then the colours.
    void instanceStreams(GpuMesh& g, size_t first) {
        bindArrayBuffer(instanceVbo);
        for (GLuint k = 0; k < 6; ++k) {
            if (!g.instanceStreams) {
                glEnableVertexAttribArray(AModel + k);
                glVertexAttribDivisor(AModel + k, 1);
            }
            glVertexAttribPointer(AModel + k, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                  reinterpret_cast<const void*>(first * sizeof(Instance) + k * sizeof(Vec4)));
        }
        g.instanceStreams = true;
    }

    void drawBatch(const ViewSetup& view, const FrameLighting& light, std::span<const DrawCall> calls,
                   const Batch& b) {
        const DrawCall& c = calls[b.first];
        if (!c.mesh || !c.material || !c.material->shader) return;
        const bool skinned = c.skin != nullptr;
        const bool instanced = b.count > 1;
        Program* p = program(c.material->shader.get(), skinned, instanced);
        if (!p) return;
        GpuMesh* g = mesh(*c.mesh);
        if (size_t(c.subMesh) >= g->ranges.size() || g->ranges[size_t(c.subMesh)].count == 0) return;
        useProgram(p->id);
        if (p->frameView != viewSerial) {
            frameUniforms(*p, view, light);
            p->frameView = viewSerial;
        }
        applyState(*c.material->shader);
        if (!instanced) uniform(*p, p->loc("u_model"), c.model);
        if (skinned) {
            int n = std::min<int>(int(c.skin->size()), SkinnedMeshRenderer::MaxBones);
            if (GLint k = p->loc("u_bones[0]"); k >= 0 && n > 0)
                glUniformMatrix4fv(k, n, GL_FALSE, &(*c.skin)[0][0][0]);
        }
        applyMaterial(*p, *c.material, nullptr);
        const auto& r = g->ranges[size_t(c.subMesh)];
        bindVao(g->vao);
        const GLenum type = g->wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
        const void* offset = reinterpret_cast<const void*>(r.offset * (g->wide ? 4 : 2));
        if (instanced) {
            instanceStreams(*g, b.instance);
            glDrawElementsInstanced(r.mode, r.count, type, offset, GLsizei(b.count));
        } else {
            glDrawElements(r.mode, r.count, type, offset);
        }
    }

    // Where the frame is drawn: a kept copy when it is to be read back.
    void screenTarget(int w, int h) {
        keptThisFrame = keepAlways || keepNext;
        keepNext = false;
        if (keptThisFrame) {
            if (kept.width != w || kept.height != h) makeTarget(kept, w, h, 24);
            screen = kept;
        } else {
            screen = {};
            screen.width = w;
            screen.height = h;
        }
    }
};

GlRenderDevice::GlRenderDevice(bool gles, std::function<void(int&, int&)> drawableSize,
                               std::function<void()> swap)
    : impl_(std::make_unique<Impl>()) {
    impl_->gles = gles;
    impl_->drawableSize = std::move(drawableSize);
    impl_->swap = std::move(swap);
    impl_->skyShader = Shader::find("shaders/sky");
    impl_->uiShader = Shader::find("shaders/ui");
    impl_->blitShader = Shader::find("shaders/blit");
    impl_->white = Texture::solid(Color::white());
    auto fs = std::make_shared<Mesh>();
    std::vector<Vec3> v = {{-1, -1, 0}, {3, -1, 0}, {-1, 3, 0}};
    std::vector<Vec2> uv = {{0, 0}, {2, 0}, {0, 2}};
    fs->setVertices(std::span<const Vec3>(v));
    fs->setUV(uv);
    std::vector<uint32_t> idx = {0, 1, 2};
    fs->setTriangles(std::span<const uint32_t>(idx), 0);
    impl_->fullscreen = fs;
    logInfo(cat("Video: ", reinterpret_cast<const char*>(glGetString(GL_VERSION)), " on ",
                reinterpret_cast<const char*>(glGetString(GL_RENDERER))));
}

GlRenderDevice::~GlRenderDevice() {
    for (auto& [k, m] : impl_->meshes)
        impl_->release(m);
    for (auto& [k, t] : impl_->textures)
        impl_->release(t);
    for (auto& [k, p] : impl_->programs)
        glDeleteProgram(p.id);
    impl_->release(impl_->kept);
    impl_->release(impl_->scratch);
    glDeleteBuffers(1, &impl_->instanceVbo);
}

void GlRenderDevice::contextLost() {
    impl_->lost = true;
}

void GlRenderDevice::contextRestored() {
    // Every name the old context gave out is dead and must not be deleted:
    // the maps are dropped, and each mesh, texture, render target and program
    // is made again from what the engine holds when it is next drawn.
    Impl& d = *impl_;
    d.meshes.clear();
    d.textures.clear();
    d.programs.clear();
    d.ui.forgetObjects();
    d.screen = {};
    d.kept = {};
    d.scratch = {};
    d.instanceVbo = 0;
    d.drawingInto = 0;
    d.forgetState();
    d.lost = false;
    logInfo("Video: the GL context is back; every GPU resource is made again");
}

bool GlRenderDevice::lost() const {
    return impl_->lost;
}

const GlRenderDevice::UiCounts& GlRenderDevice::uiCounts() const {
    return impl_->ui.counts();
}

uint64_t GlRenderDevice::meshBytesUploaded() const {
    return impl_->uploadedBytes;
}

void GlRenderDevice::keepScreenReadable(bool always) {
    impl_->keepAlways = always;
}

void GlRenderDevice::keepNextFrame() {
    impl_->keepNext = true;
}

// The window's size now, which can differ from the size of the frame's target until the next
// beginFrame.
void GlRenderDevice::screenSize(int& width, int& height) const {
    impl_->drawableSize(width, height);
}

void GlRenderDevice::beginFrame() {
    if (impl_->lost) return;
    Impl& d = *impl_;
    d.freeReleased();
    int w = 0, h = 0;
    d.drawableSize(w, h);
    w = std::max(w, 1);
    h = std::max(h, 1);
    d.screenTarget(w, h);
    d.bindFramebuffer(d.screen.fbo);
    glViewport(0, 0, w, h);
    d.depthWrite(true);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void GlRenderDevice::renderView(const ViewSetup& view, const FrameLighting& light,
                                std::span<const DrawCall> calls) {
    if (impl_->lost) return;
    Impl& d = *impl_;
    // What ran since the last view (the UI, a tool) may have set GL its own way.
    d.forgetState();
    ++d.viewSerial;
    int w, h;
    d.bindTarget(view.target, w, h);
    d.drawingInto = view.target ? view.target->serial() : 0;
    // A part of the screen: drawn and cleared there only.
    const bool inset = !view.target && view.viewportWidth > 0;
    if (inset) {
        glViewport(view.viewportX, view.viewportY, view.viewportWidth, view.viewportHeight);
        glScissor(view.viewportX, view.viewportY, view.viewportWidth, view.viewportHeight);
        glEnable(GL_SCISSOR_TEST);
    }
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    d.depthWrite(true);
    d.depthTest(true);
    glDepthFunc(GL_LEQUAL);
    switch (view.clear) {
    case CameraClearFlags::Skybox:
    case CameraClearFlags::SolidColor: {
        Color c = view.clear == CameraClearFlags::Skybox ? light.horizon : view.background;
        // The screen stays opaque (a screenshot has no holes); a render
        // texture keeps the alpha it is given.
        bool opaque = view.clear == CameraClearFlags::Skybox || !view.target;
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(c.r, c.g, c.b, opaque ? 1.0f : c.a);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        break;
    }
    case CameraClearFlags::Depth:
        glClear(GL_DEPTH_BUFFER_BIT);
        break;
    case CameraClearFlags::Nothing:
        break;
    }
    if (!view.target) glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    bool sky = view.clear == CameraClearFlags::Skybox && d.skyShader;
    d.makeBatches(calls);
    for (const Impl::Batch& b : d.batches) {
        const DrawCall& c = calls[b.first];
        if (sky && c.material && c.material->shader && Impl::afterSky(c)) {
            d.drawSky(view, light);
            sky = false;
        }
        d.drawBatch(view, light, calls, b);
    }
    if (sky) d.drawSky(view, light);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (inset) glDisable(GL_SCISSOR_TEST);
    d.drawingInto = 0;
}

void GlRenderDevice::blit(const Texture* source, RenderTexture* target, const Material* material) {
    if (impl_->lost) return;
    Impl& d = *impl_;
    if (!target) return;
    if (!target->isCreated()) target->create();
    GpuTexture* dst = d.texture(*target);
    const Texture* readFrom = source;
    if (source && source->serial() == target->serial()) {
        // Reading and writing one texture at once is undefined: copy it first.
        if (d.scratch.width != dst->width || d.scratch.height != dst->height)
            d.makeTarget(d.scratch, dst->width, dst->height, 0);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, dst->fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, d.scratch.fbo);
        d.gl.fbo = Impl::State::Unknown; // read and draw bindings differ
        glBlitFramebuffer(0, 0, dst->width, dst->height, 0, 0, dst->width, dst->height, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
        readFrom = nullptr;
    }
    const Shader* shader = material && material->shader ? material->shader.get() : d.blitShader.get();
    Program* p = d.program(shader, false);
    if (!p) return;
    d.bindFramebuffer(dst->fbo);
    glViewport(0, 0, dst->width, dst->height);
    d.depthTest(false);
    d.cull(false);
    d.depthWrite(false);
    d.blend(BlendMode::Opaque);
    d.useProgram(p->id);
    static const Material empty;
    const Material& m = material ? *material : empty;
    // The scratch copy stands in for a source that is also the target.
    if (readFrom) {
        d.applyMaterial(*p, m, readFrom);
    } else {
        d.applyMaterial(*p, m, d.white.get());
        for (size_t i = 0; i < p->samplers.size(); ++i)
            if (p->samplers[i] == "_MainTex") d.bindTexture(GLuint(i), d.scratch.tex);
    }
    d.drawFullscreen(*p);
}

void GlRenderDevice::drawUi(const UiDrawList& list) {
    if (impl_->lost) return;
    Impl& d = *impl_;
    if (list.quads.empty() || !d.uiShader) return;
    Program* p = d.program(d.uiShader.get(), false);
    if (!p) return;
    glBindFramebuffer(GL_FRAMEBUFFER, d.screen.fbo);
    glViewport(0, 0, d.screen.width, d.screen.height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    Vec2 size = list.screenSize.x > 0 ? list.screenSize : Vec2(float(d.screen.width), float(d.screen.height));
    d.ui.draw(list, {p->id, p->loc("u_screen"), p->loc("u_coverage"), p->loc("_MainTex")},
              d.texture(*d.white)->tex, size);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
}

void GlRenderDevice::beginOverlay() {
    if (impl_->lost) return;
    Impl& d = *impl_;
    d.forgetState();
    glBindFramebuffer(GL_FRAMEBUFFER, d.screen.fbo);
    glViewport(0, 0, d.screen.width, d.screen.height);
}

void GlRenderDevice::endFrame() {
    if (impl_->lost) return;
    Impl& d = *impl_;
    if (d.keptThisFrame) {
        int w = 0, h = 0;
        d.drawableSize(w, h);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, d.kept.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        ++glCountsNow.fullscreenPasses;
        glBlitFramebuffer(0, 0, d.kept.width, d.kept.height, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    // The UI and the overlay have set GL their own way.
    d.forgetState();
    if (d.swap) d.swap();
}

bool GlRenderDevice::readScreen(int& width, int& height, std::vector<uint8_t>& rgba) {
    if (impl_->lost) return false;
    Impl& d = *impl_;
    // A frame drawn straight to the window is gone once shown.
    if (!d.keptThisFrame || !d.kept.fbo) return false;
    width = d.kept.width;
    height = d.kept.height;
    rgba.resize(size_t(width) * size_t(height) * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, d.kept.fbo);
    d.gl.fbo = d.kept.fbo;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return glGetError() == GL_NO_ERROR;
}

bool GlRenderDevice::readTexture(const RenderTexture& texture, std::vector<uint8_t>& rgba) {
    Impl& d = *impl_;
    GpuTexture* g = d.texture(texture);
    rgba.resize(size_t(g->width) * size_t(g->height) * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, g->fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    d.gl.fbo = g->fbo;
    glReadPixels(0, 0, g->width, g->height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    d.bindFramebuffer(d.screen.fbo);
    return true;
}

} // namespace peel
