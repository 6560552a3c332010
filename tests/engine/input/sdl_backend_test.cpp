#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "engine/input/input.h"
#include "engine/input/input_stage.h"
#include "engine/input/sdl_input_backend.h"
#include "support/harness.h"

namespace peel {
namespace {

TEST(SdlInputBackend, KeysMapToTheirCodes) {
    struct Case {
        SDL_Keycode sdl;
        KeyCode code;
    };
    const Case cases[] = {
        {SDLK_SPACE, KeyCode::Space},
        {SDLK_RETURN, KeyCode::Return},
        {SDLK_a, KeyCode::A},
        {SDLK_z, KeyCode::Z},
        {SDLK_0, KeyCode::Alpha0},
        {SDLK_9, KeyCode::Alpha9},
        {SDLK_UP, KeyCode::UpArrow},
        {SDLK_LEFT, KeyCode::LeftArrow},
        {SDLK_LSHIFT, KeyCode::LeftShift},
        {SDLK_RCTRL, KeyCode::RightControl},
        {SDLK_F1, KeyCode::F1},
        {SDLK_F15, KeyCode::F15},
        {SDLK_KP_0, KeyCode::Keypad0},
        {SDLK_KP_9, KeyCode::Keypad9},
        {SDLK_ESCAPE, KeyCode::Escape},
        {SDLK_BACKSPACE, KeyCode::Backspace},
        {SDLK_DELETE, KeyCode::Delete},
        {SDLK_VOLUMEUP, KeyCode::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SdlInputBackend::keyFromSdl(c.sdl), c.code) << SDL_GetKeyName(c.sdl);
}

// Pushes events into SDL's own queue (needs a video driver; the tests run
// with SDL_VIDEODRIVER=offscreen) and reads them back through the stage.
TEST(SdlInputBackend, EventsFromTheQueueBecomeInput) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no SDL video: " << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("input test", 0, 0, 640, 480, SDL_WINDOW_HIDDEN);
    if (!window) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        GTEST_SKIP() << "no SDL window: " << SDL_GetError();
    }
    {
        test::Harness h;
        Input& input = h.engine().own(std::make_unique<Input>());
        input.setSimulateMouseWithTouches(false); // the finger below must not move the mouse
        auto backend = std::make_unique<SdlInputBackend>();
        backend->setWindow(window);
        h.engine().addStage(std::make_unique<InputStage>(input, std::move(backend)));
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);

        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = SDLK_d;
        SDL_PushEvent(&e);
        e = {};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = 100;
        e.motion.y = 80;
        e.motion.xrel = 10;
        e.motion.yrel = 5;
        SDL_PushEvent(&e);
        e = {};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = SDL_BUTTON_RIGHT;
        e.button.x = 100;
        e.button.y = 80;
        SDL_PushEvent(&e);
        e = {};
        e.type = SDL_FINGERDOWN;
        e.tfinger.fingerId = 77;
        e.tfinger.x = 0.5f;
        e.tfinger.y = 0.25f;
        SDL_PushEvent(&e);
        h.step();

        EXPECT_EQ(input.screenSize(), Vec2(640, 480));
        EXPECT_TRUE(input.getKeyDown(KeyCode::D));
        EXPECT_TRUE(input.getMouseButtonDown(1));
        EXPECT_EQ(input.mousePosition(), Vec2(100, 400)); // y flipped: from the bottom
        EXPECT_FLOAT_EQ(input.getAxis("Mouse Y"), -0.5f); // SDL's y grows downwards
        ASSERT_EQ(input.touchCount(), 1);
        EXPECT_EQ(input.getTouch(0).fingerId, 0); // SDL's finger ids become small numbers
        EXPECT_EQ(input.getTouch(0).position, Vec2(320, 360));

        e = {};
        e.type = SDL_FINGERUP;
        e.tfinger.fingerId = 77;
        e.tfinger.x = 0.5f;
        e.tfinger.y = 0.25f;
        SDL_PushEvent(&e);
        e = {};
        e.type = SDL_QUIT;
        SDL_PushEvent(&e);
        h.step();
        EXPECT_EQ(input.getTouch(0).phase, TouchPhase::Ended);
        EXPECT_TRUE(h.engine().quitRequested());
    }
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

} // namespace
} // namespace peel
