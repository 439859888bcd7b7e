// Draws a sample frame into a PNG, for looking at what the renderer makes of a town, the bus and the UI.
//   sky_render_preview [out.png] [town|aerial|icons] [width height]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/render/OffscreenContext.h"
#include "engine/render/Renderer.h"
#include "engine/render/SampleScene.h"

namespace {

using namespace sky;

// Every icon on a plate and bare, with text in both faces and a few sizes.
void buildIconSheet(World& world) {
    ObjectId canvas = world.create("Sheet");
    world.attach(canvas, std::make_unique<Canvas>());
    // Adds an item of fixed size to the canvas and returns it for its content to be attached.
    // Anchors and pivot share one point, (0, 1), so positions count from the canvas's top left
    // corner and the rows below go to negative y.
    auto add = [&](Vec2 pos, Vec2 size) {
        ObjectId id = world.create("Item", canvas);
        world.setLocalPosition(id, Vec3(pos, 0));
        auto r = std::make_unique<RectTransform>();
        r->anchorMin = r->anchorMax = r->pivot = Vec2(0, 1);
        r->size = size;
        world.attach(id, std::move(r));
        return id;
    };
    for (int i = 1; i <= int(Icon::Star); ++i) {
        // Eight plates to a row, 200 wide with a gap of 30. The row comes from an integer division
        // made before the cast: i = 9 gives column 0 and row 1, so x = 40 and y = -270.
        float x = 40 + float((i - 1) % 8) * 230, y = -40 - float((i - 1) / 8) * 230;
        auto plate = std::make_unique<UiImage>();
        plate->color = Vec4(0.2f, 0.5f, 0.95f, 1);
        plate->gradientTop = Vec4(0.4f, 0.7f, 1, 1);
        plate->cornerRadius = 40;
        plate->shadow = true;
        plate->icon = Icon(i);
        world.attach(add({x, y}, {200, 200}), std::move(plate));
    }
    // The UTF-8 escapes test characters outside ASCII. A hex escape swallows every hex digit after
    // it, so the space behind \x93 is needed: "caf" would otherwise join the escape.
    const char* lines[] = {"Tiny 14px: Abfahrt in 3 Min \xE2\x80\x93 caf\xC3\xA9", "Small 22px: The quick brown fox jumps",
                           "Regular 36px: Skyport Shuttle \xE2\x82\xAC 2,50", "Bold 72px outline"};
    float sizes[] = {14, 22, 36, 72};
    for (int i = 0; i < 4; ++i) {
        auto text = std::make_unique<UiText>();
        text->text = lines[i];
        text->fontSize = sizes[i];
        text->align = TextAlign::Left;
        text->bold = i == 3;
        if (i == 3) text->outline = Vec4(0.9f, 0.3f, 0.1f, 1);
        world.attach(add({40, -520 - float(i) * 100}, {1800, 90}), std::move(text));
    }
    auto wrapped = std::make_unique<UiText>();
    wrapped->text = "Wrapped text stays inside its box and keeps words whole where it can.";
    wrapped->fontSize = 30;
    wrapped->wrap = true;
    wrapped->align = TextAlign::Right;
    // One item carries both the plate and the text, so the text wraps within the very rectangle
    // that is painted, 420 wide.
    ObjectId box = add({1300, -520}, {420, 200});
    auto boxImage = std::make_unique<UiImage>();
    boxImage->color = Vec4(0.1f, 0.12f, 0.2f, 0.9f);
    boxImage->cornerRadius = 16;
    world.attach(box, std::move(boxImage));
    world.attach(box, std::move(wrapped));
    world.commit(canvas);
}

} // namespace

// The context is opened before the renderer is created and declared before it, so it also outlives
// it: locals are destroyed in reverse order. Every failure prints its reason and returns 1.
int main(int argc, char** argv) {
    std::string out = argc > 1 ? argv[1] : "/tmp/skyport-preview.png";
    std::string scene = argc > 2 ? argv[2] : "town";
    // The size counts only when both numbers are given; a width alone is ignored and the frame
    // stays 1280 by 720.
    int width = argc > 4 ? std::atoi(argv[3]) : 1280, height = argc > 4 ? std::atoi(argv[4]) : 720;
    std::string error;
    OffscreenContext context;
    if (!context.open(error)) {
        std::fprintf(stderr, "sky_render_preview: %s\n", error.c_str());
        return 1;
    }
    auto renderer = Renderer::create({}, error);
    if (!renderer) {
        std::fprintf(stderr, "sky_render_preview: %s\n", error.c_str());
        return 1;
    }
    World world;
    if (scene == "icons") {
        buildIconSheet(world);
    } else {
        // Any scene name other than "icons" gets the town, and any but "aerial" also gets the
        // chase camera and the HUD.
        ObjectId town = sample::buildTown(world, 3);
        sample::buildBus(world, town, Vec3(2.2f, 0, 26), 0);
        if (scene == "aerial") {
            ObjectId cam = world.create("Camera", town);
            world.setLocalPosition(cam, Vec3(-40, 36, 75));
            // The direction is target minus eye, here (50, -36, -55): from the camera down towards
            // the street.
            world.setLocalRotation(cam, lookRotation(Vec3(10, 0, 20) - Vec3(-40, 36, 75)));
            world.attach(cam, std::make_unique<Camera>());
        } else {
            sample::addChaseCamera(world, town, Vec3(2.2f, 0, 26), 0);
            // The HUD has a root of its own, so it is committed apart from the town.
            world.commit(sample::buildHud(world));
        }
        sample::addEnvironment(world, town);
        world.commit(town);
    }
    Vec2 viewport{float(width), float(height)};
    UiLayout layout;
    // The layout is in pixels, so it is computed after the scene is complete and for the same
    // viewport that is rendered and read back.
    layout.compute(world, viewport);
    renderer->render(world, layout, viewport);
    // Printed before the file is written, so the counts appear even when writing fails.
    const RenderStats& s = renderer->stats();
    std::printf("%s: %d draw calls, %d meshes, %d in shadow maps, %d UI quads\n", out.c_str(), s.drawCalls,
                s.meshesDrawn, s.shadowMeshes, s.uiQuads);
    if (!writePng(out, renderer->readPixels(viewport), width, height, error)) {
        std::fprintf(stderr, "sky_render_preview: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
