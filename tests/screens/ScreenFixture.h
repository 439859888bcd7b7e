#pragma once
#include <cmath>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "../flow/GameFixture.h"
#include "engine/ui/UiLayout.h"

namespace sky::test {

// Records each advertisement request with what a button had done by that moment: the loading scenes'
// targets, the level key and the scene on show.
struct WitnessAds : AdsGateway {
    Game* game = nullptr;
    struct Seen {
        std::string placement, loading, loading1, currentLevel, scene;
    };
    std::vector<Seen> seen;
    void start(const AdsSettings&) override {}
    void prepare() override {}
    void show(const std::string& p) override {
        GameSlots& slots = game->engine().slots();
        seen.push_back({p, Loading::Levelname(slots), Loading1::Levelname(slots),
                        std::to_string(game->store().getInt("CurrentLevel")), game->engine().activeScene()});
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

// Where the screen's scene file puts the object `name` (the first of that name, at any depth).
inline Vec3 scenePosition(const std::string& screen, const std::string& name) {
    std::ifstream in(SKYPORT_SOURCE_DIR "/scenes/" + screen + ".json");
    nlohmann::json scene = nlohmann::json::parse(in);
    std::function<const nlohmann::json*(const nlohmann::json&)> look = [&](const nlohmann::json& list) {
        for (const auto& o : list) {
            if (o.value("name", "") == name) return &o;
            if (o.contains("children"))
                if (const nlohmann::json* found = look(o["children"])) return found;
        }
        return static_cast<const nlohmann::json*>(nullptr);
    };
    const nlohmann::json* o = look(scene["objects"]);
    EXPECT_TRUE(o && o->contains("position")) << name << " in " << screen;
    if (!o || !o->contains("position")) return Vec3(NAN);
    const auto& p = (*o)["position"];
    return Vec3(p[0].get<float>(), p[1].get<float>(), p[2].get<float>());
}

inline std::string sizeName(Vec2 size) {
    return std::to_string(int(size.x)) + "x" + std::to_string(int(size.y));
}

} // namespace sky::test
