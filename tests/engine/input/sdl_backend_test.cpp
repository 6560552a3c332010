/*
 * Tests the SDL backend from two sides: the static key mapping alone, and events pushed onto SDL's
 * own queue that an InputStage reads into Input when the harness steps. For the queue tests the
 * fixture brings up video, a hidden window and an engine, in that order, and skips the test if SDL
 * cannot provide the first two. A test must call start() before pushing events, because start()
 * empties the queue.
 */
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
    // The last entry is a key with no counterpart here; it has to map to None and not to some
    // neighbouring code.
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

// A hidden window over SDL's own queue (needs a video driver; the tests run
// with SDL_VIDEODRIVER=offscreen), read through an input stage.
class SdlQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no SDL video: " << SDL_GetError();
        // TearDown runs even after a skip, so it needs this flag to quit only a subsystem that was
        // really started.
        video_ = true;
        window_ = SDL_CreateWindow("input test", 0, 0, 640, 480, SDL_WINDOW_HIDDEN);
        if (!window_) GTEST_SKIP() << "no SDL window: " << SDL_GetError();
        h_ = std::make_unique<test::Harness>();
        // The engine owns the Input; input_ only points to it and is dead once h_ is reset.
        input_ = &h_->engine().own(std::make_unique<Input>());
    }
    void TearDown() override {
        // The engine goes first because the backend inside its stage was given window_, which must
        // not be destroyed under it.
        h_.reset();
        if (window_) SDL_DestroyWindow(window_);
        if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    // Adds the stage and empties the queue of what the window itself sent.
    void start() {
        auto backend = std::make_unique<SdlInputBackend>();
        backend->setWindow(window_);
        h_->engine().addStage(std::make_unique<InputStage>(*input_, std::move(backend)));
        // Pumping first moves pending system events into the queue, where the flush can drop them;
        // otherwise they could turn up among the test's own events.
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    test::Harness& h() { return *h_; }
    Input& input() { return *input_; }

private:
    bool video_ = false;
    SDL_Window* window_ = nullptr;
    std::unique_ptr<test::Harness> h_;
    Input* input_ = nullptr;
};

TEST_F(SdlQueueTest, EventsFromTheQueueBecomeInput) {
    Input& input = this->input();
    input.setSimulateMouseWithTouches(false); // the finger below must not move the mouse
    start();
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_d;
    SDL_PushEvent(&e);
    // SDL_Event is a union, so it is cleared before each reuse to keep fields of the previous
    // event out of the next. SDL_PushEvent copies the event, which makes the reuse possible.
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
    h().step();

    EXPECT_EQ(input.screenSize(), Vec2(640, 480));
    EXPECT_TRUE(input.getKeyDown(KeyCode::D));
    // SDL numbers the right button 3, after left and middle; here it is button 1.
    EXPECT_TRUE(input.getMouseButtonDown(1));
    EXPECT_EQ(input.mousePosition(), Vec2(100, 400)); // y flipped: from the bottom
    EXPECT_FLOAT_EQ(input.getAxis("Mouse Y"), -0.5f); // SDL's y grows downwards
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.getTouch(0).fingerId, 0); // SDL's finger ids become small numbers
    // SDL gives finger positions as fractions of the window from the top left: 0.5 * 640 = 320,
    // and (1 - 0.25) * 480 = 360 from the bottom.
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
    h().step();
    EXPECT_EQ(input.getTouch(0).phase, TouchPhase::Ended);
    EXPECT_TRUE(h().engine().quitRequested());
}

// A listener (the inspector) can take events away from the game; a quit
// always ends the run; a held frame still reads the queue into the input state.
TEST_F(SdlQueueTest, AListenerTakesWhatIsMeantForItAndHeldFramesStillRead) {
    start();
    int heard = 0;
    // Listeners are registered on the class and not on one backend. Returning true takes the
    // event, so this one claims A and quit but lets D pass.
    int id = SdlInputBackend::addListener([&](const SDL_Event& e) {
        ++heard;
        return e.type == SDL_QUIT || (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_a);
    });
    auto key = [](SDL_Keycode k) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = k;
        SDL_PushEvent(&e);
    };
    key(SDLK_a);
    key(SDLK_d);
    h().engine().setHeld(true);
    h().step();
    // Both keys are offered to the listener, the one it declines included.
    EXPECT_EQ(heard, 2);
    EXPECT_FALSE(input().getKey(KeyCode::A)) << "taken by the listener";
    EXPECT_TRUE(input().getKey(KeyCode::D)) << "read in a held frame";

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    h().step();
    // The listener returned true for the quit as well, yet the run still ends.
    EXPECT_TRUE(h().engine().quitRequested());
    // The lambda refers to the local heard, so it must be removed before the test returns.
    SdlInputBackend::removeListener(id);
}

} // namespace
} // namespace peel
