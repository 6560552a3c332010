#pragma once
// Renders the sandbox scene for the screenshot tests.
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace peel::test {

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba; // top row first, as in a PNG
    bool ok() const { return width > 0; }
    // Mean colour of a box given in fractions of the image (x right, y down).
    struct Mean {
        float r = 0, g = 0, b = 0;
    };
    Mean mean(float x0, float y0, float x1, float y1) const;
};

struct SandboxRun {
    Image image;
    std::string log;
    std::vector<glm::vec3> ballPath; // the ball's position after each frame
    glm::mat4 viewProjection{1};     // of the main camera at the last frame
    // The bend map's texels (128 x 128, rows bottom first) at the last frame.
    std::vector<uint8_t> bendMap;
    glm::mat4 patchWorldToLocal{1};
    int stripFrame = -1; // the texture strip's frame at the last frame
    // Where a world point lands in the image, in fractions (x right, y down).
    glm::vec2 project(const glm::vec3& world) const;
    // The bend map's red channel at a world point on the patch (0..1).
    float pressAt(const glm::vec3& world) const;
};

// Steps the sandbox `frames` frames of 1/60 s in a real window (offscreen)
// with the screenshot of the last one; `gles` asks for OpenGL ES 3.0.
SandboxRun renderSandbox(int frames, bool gles, int width = 480, int height = 270);
Image readPng(const std::string& file);

} // namespace peel::test
