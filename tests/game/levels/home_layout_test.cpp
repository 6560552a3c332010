// The home screen as the game shows it, on phones of every common shape:
// nothing of it overlaps anything else, and all of it is on the screen.

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/input/input.h"
#include "engine/ui/rect_transform.h"
#include "level_run.h"

namespace peel::test {
namespace {

// What an element covers on the screen with everything drawn under it (the
// rounded ends of a box stand outside its body).
UiRect covered(Transform& t) {
    UiRect r{};
    bool any = false;
    const auto join = [&](Transform& at, const auto& self) -> void {
        if (!at.gameObject().activeInHierarchy()) return;
        if (auto* rt = at.gameObject().getComponent<RectTransform>()) {
            const UiRect s = rt->screenRect();
            if (!any) {
                r = s;
                any = true;
            } else {
                const Vec2 lo = glm::min(r.min, s.min), hi = glm::max(r.max(), s.max());
                r = UiRect{lo, hi - lo};
            }
        }
        for (int i = 0; i < at.childCount(); ++i)
            self(*at.child(i), self);
    };
    join(t, join);
    return r;
}

bool overlap(const UiRect& a, const UiRect& b) {
    return a.min.x < b.max().x && b.min.x < a.max().x && a.min.y < b.max().y && b.min.y < a.max().y;
}

TEST(HomeLayout, NothingOverlapsAndAllIsOnTheScreenAtEveryPhoneShape) {
    LevelRun::Options o;
    o.scene = "scenes/home.json";
    LevelRun run("home", o);
    ASSERT_TRUE(run.status().sceneOk);
    run.step(3);
    Transform* ui = nullptr;
    for (Transform* r : run.engine().scene().roots())
        if (r->gameObject().name() == "HomeUI") ui = r;
    ASSERT_NE(ui, nullptr);
    const char* names[] = {"Title", "Subtitle", "Wallet", "Level", "PlayButtonShadow", "ShopButtonShadow"};
    // 9:16, 9:19.5, 9:21, 3:4 and a tablet's 2:3.
    for (Vec2 size : {Vec2(540, 960), Vec2(540, 1170), Vec2(540, 1260), Vec2(720, 960), Vec2(1000, 1500)}) {
        SCOPED_TRACE(testing::Message() << size.x << " x " << size.y);
        Input::of(run.engine()).setScreenSize(size);
        std::vector<UiRect> rects;
        for (const char* name : names) {
            Transform* t = ui->findChild(name);
            ASSERT_NE(t, nullptr) << name;
            UiRect r = covered(*t);
            if (std::string(name).ends_with("Shadow")) {
                // A button and its shadow are one element.
                const std::string button(name, std::string(name).size() - 6);
                const UiRect b = covered(*ui->findChild(button));
                const Vec2 lo = glm::min(r.min, b.min), hi = glm::max(r.max(), b.max());
                r = UiRect{lo, hi - lo};
            }
            EXPECT_GE(r.min.x, 0) << name;
            EXPECT_GE(r.min.y, 0) << name;
            EXPECT_LE(r.max().x, size.x) << name;
            EXPECT_LE(r.max().y, size.y) << name;
            rects.push_back(r);
        }
        for (size_t i = 0; i < rects.size(); ++i)
            for (size_t j = i + 1; j < rects.size(); ++j)
                EXPECT_FALSE(overlap(rects[i], rects[j])) << names[i] << " and " << names[j];
    }
}

} // namespace
} // namespace peel::test
