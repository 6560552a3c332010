// The sandbox's files pass the checker, and the game's command line renders
// it offscreen into a PNG of the frame asked for.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "engine/scene/asset_paths.h"
#include "engine/scene/scene_file.h"
#include "sandbox_support.h"
#include "support/scratch_folder.h"

namespace peel {
namespace {

TEST(SandboxFiles, SceneAndTemplatePassTheChecker) {
    for (const char* file : {"scenes/render-sandbox.json", "templates/render/humanoid.json"}) {
        // The checker returns its complaints as a list, so an empty one is a pass. EXPECT lets the
        // second file be checked when the first fails.
        auto errors = checkSceneFile(assetsRoot() / file);
        EXPECT_TRUE(errors.empty()) << file << ": " << (errors.empty() ? "" : errors.front());
    }
}

TEST(SandboxFiles, CommandLineScreenshotOfFrameN) {
    test::ScratchFolder scratch;
    std::string png = (scratch / "frame.png").string();
    std::string logFile = png + ".log";
    // The variables apply to the child process alone and let it run without a display or sound
    // device. Both output streams go to the log file, so the failure messages below can show what
    // the program said.
    std::string cmd = std::string("SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null ") +
                      scratch.dataHomeVariable() + " '" + PEELRUN_BINARY +
                      "' --scene scenes/render-sandbox.json --frames 12 --dt 0.0166667 --screenshot '" + png +
                      "' > '" + logFile + "' 2>&1";
    int rc = std::system(cmd.c_str());
    std::string log;
    if (FILE* f = std::fopen(logFile.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            log.append(buf, n);
        std::fclose(f);
    }
    // The log is read before this check so that a failed run can print it. Zero means the shell
    // reported a normal exit with status 0.
    EXPECT_EQ(rc, 0) << log;
    EXPECT_NE(log.find("Screenshot of frame 12 written"), std::string::npos) << log;
    test::Image img = test::readPng(png);
    ASSERT_TRUE(img.ok()) << log;
    // A thin band along the top edge, from 10 to 90 percent of the width, where the sky is
    // expected.
    auto sky = img.mean(0.1f, 0.0f, 0.9f, 0.05f);
    EXPECT_GT(sky.b, 0.7f);
}

} // namespace
} // namespace peel
