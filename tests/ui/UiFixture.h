/*
 * Gives UI tests one canvas to build under: add elements, call commit with a screen size, then
 * read the rects. Later changes need a new layout.
 */
#pragma once
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/ui/DriveControls.h"
#include "engine/ui/UiLayout.h"

namespace sky::test {

// Builds UI trees in code: a canvas and elements with rects.
struct UiFixture : ::testing::Test {
    Engine engine;
    World& w = engine.world();
    ObjectId canvas;
    UiLayout layout;

    void SetUp() override {
        canvas = w.create("Canvas");
        engine.add<Canvas>(canvas);
    }
    ObjectId element(const char* name, ObjectId parent, Vec2 anchor, Vec2 size, Vec2 pos = Vec2(0)) {
        ObjectId id = w.create(name, parent ? parent : canvas);
        auto& r = engine.add<RectTransform>(id);
        // With anchors and pivot equal, pos runs from the parent's corner to the element's same
        // corner.
        r.anchorMin = r.anchorMax = r.pivot = anchor;
        r.size = size;
        w.setLocalPosition(id, Vec3(pos, 0));
        return id;
    }
    ObjectId button(const char* name, ObjectId parent, Vec2 anchor, Vec2 size, Vec2 pos = Vec2(0)) {
        ObjectId id = element(name, parent, anchor, size, pos);
        engine.add<UiImage>(id);
        engine.add<UiButton>(id);
        return id;
    }
    void commit(Vec2 screen) {
        // Only the first call commits; later ones just lay out again for another screen size.
        if (!w.at(canvas).live()) w.commit(canvas);
        layout.compute(w, screen);
    }
    ScreenRect rect(ObjectId id) {
        auto* e = layout.find(id);
        // An element without a layout entry fails the test and yields an empty rect instead of a
        // crash.
        EXPECT_TRUE(e) << w.path(id);
        return e ? e->rect : ScreenRect{};
    }
};

} // namespace sky::test
