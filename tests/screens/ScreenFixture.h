#pragma once
#include <string>
#include <vector>

#include "../flow/GameFixture.h"
#include "engine/ui/UiLayout.h"

namespace sky::test {

// Records each advertisement request with what a button had done by that moment: the loading scenes'
// targets, the level key and the scene on show. With no game given, the last two stay empty.
struct WitnessAds : AdsGateway {
    Game* game = nullptr;
    struct Seen {
        std::string placement, loading, loading1, currentLevel, scene;
    };
    std::vector<Seen> seen;
    void start(const AdsSettings&) override {}
    void prepare() override {}
    void show(const std::string& p) override {
        seen.push_back({p, Loading::Levelname, Loading1::Levelname,
                        game ? std::to_string(game->store().getInt("CurrentLevel")) : "",
                        game ? game->engine().activeScene() : ""});
    }
};

// The real game, headless, past its start-up on the menu.
struct OnTheMenu : GameFixture {
    void SetUp() override {
        GameFixture::SetUp();
        frames(70);
        ASSERT_EQ(scene(), "Menu");
    }
    World& world() { return game->engine().world(); }
};

// The same, with every advertisement request witnessed.
struct OnTheMenuWithAds : OnTheMenu {
    WitnessAds ads;
    void SetUp() override {
        OnTheMenu::SetUp();
        ads.game = game.get();
        game->engine().provide<AdsGateway>(&ads);
    }
};

// Phone and desktop screens from 4:3 to 21:9, a small 4:3 one among them.
inline const std::vector<Vec2> kScreenSizes = {
    {1440, 1080}, {1920, 1080}, {2520, 1080}, {1024, 768}, {2560, 1080}};

// A resting button lies wholly on a screen of `size`; `thumbSized`, it is at least 150 canvas pixels tall;
// `takesTaps`, a tap at its centre reaches it (nothing covers it).
inline void expectOnScreen(const UiLayout& layout, const World& world, ObjectId button, Vec2 size,
                           bool thumbSized, bool takesTaps) {
    const UiLayout::Element* e = layout.find(button);
    ASSERT_NE(e, nullptr);
    const ScreenRect& r = e->rect;
    EXPECT_GE(r.min.x, 0);
    EXPECT_GE(r.min.y, 0);
    EXPECT_LE(r.max.x, size.x);
    EXPECT_LE(r.max.y, size.y);
    float scale = std::min(size.x / 1920, size.y / 1080); // screen pixels per canvas pixel
    if (thumbSized) {
        EXPECT_GE(r.max.y - r.min.y, 150 * scale) << "thumb-sized";
    }
    if (takesTaps) {
        EXPECT_EQ(layout.hitTest(world, r.center()), button) << "nothing covers it";
    }
}

inline std::string sizeName(Vec2 size) {
    return std::to_string(int(size.x)) + "x" + std::to_string(int(size.y));
}

} // namespace sky::test
