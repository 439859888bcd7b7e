/*
 * Fills a World with a sample town, bus, chase camera, environment and HUD made of plain shapes
 * and widgets. The larger builders create one parent object and hang the parts from it at local
 * positions, so the returned id moves the whole. Variety comes only from hash01() of a seed, so
 * equal arguments build an equal town. Houses, trees, lamps and the bus have their origin at
 * ground level; a house's front is its +Z side, the bus's its -Z side.
 */
#include "engine/render/SampleScene.h"

#include <array>
#include <memory>

namespace sky::sample {

namespace {


// Bright, friendly facade colours.
const std::array<Vec3, 7> kFacades = {Vec3(0.98f, 0.55f, 0.45f), Vec3(0.35f, 0.75f, 0.78f), Vec3(0.99f, 0.82f, 0.4f),
                                      Vec3(0.7f, 0.6f, 0.9f),    Vec3(0.55f, 0.82f, 0.55f), Vec3(0.96f, 0.93f, 0.86f),
                                      Vec3(0.45f, 0.6f, 0.92f)};

// A small deterministic spread of numbers so the town looks varied and stays the same every run.
float hash01(int a, int b) {
    // The arithmetic is unsigned, so negative inputs and overflow wrap with a defined result. The
    // low 16 bits over 65535 give 0 to 1, both ends included.
    uint32_t h = uint32_t(a) * 73856093u ^ uint32_t(b) * 19349663u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return float(h & 0xFFFF) / 65535.0f;
}

void addHouse(World& world, ObjectId parent, Vec3 at, float yaw, int seed) {
    // Width runs from 7 to 11, depth from 7 to 10 and height from 5 to 18. addBlock() sets houses
    // 14 apart, so the widest still leave a gap of 3.
    float w = 7 + 4 * hash01(seed, 1), d = 7 + 3 * hash01(seed, 2), h = 5 + 13 * hash01(seed, 3);
    ObjectId house = addObject(world, parent, "House", at, Vec3(yaw, 0, 0));
    // A negative seed becomes a large size_t, so the remainder is still a valid index.
    MeshRenderer body = mesh(Shape::RoundedBox, Vec3(w, h, d), kFacades[size_t(seed) % kFacades.size()]);
    body.radius = 0.25f;
    // The box is centred on its object, so half the height of offset puts its base on the ground.
    body.offset = Vec3(0, h / 2, 0);
    attach(world, house, body);
    MeshRenderer roof = mesh(Shape::Box, Vec3(w + 0.4f, 0.5f, d + 0.4f), Vec3(0.42f, 0.36f, 0.4f));
    addMesh(world, house, "Roof", Vec3(0, h + 0.25f, 0), roof);
    // Rows of windows on the street side (+Z), and a door.
    int floors = int(h / 3), columns = int(w / 2.4f);
    MeshRenderer window = mesh(Shape::Box, Vec3(1.2f, 1.4f, 0.12f), Vec3(0.55f, 0.78f, 0.95f));
    window.material.shininess = 0.8f;
    window.castShadow = false;
    // Both counts round down, which keeps the top row below the roof: h = 18 gives 6 floors, the
    // last window centred at 16.9 and ending at 17.6. A width of 10 gives 4 columns 2.5 apart,
    // centred at -3.75, -1.25, 1.25 and 3.75.
    for (int f = 0; f < floors; ++f)
        for (int c = 0; c < columns; ++c)
            addMesh(world, house, "Window",
                    Vec3(-w / 2 + (float(c) + 0.5f) * w / float(columns), 1.9f + float(f) * 3, d / 2 + 0.03f), window);
    MeshRenderer door = mesh(Shape::RoundedBox, Vec3(1.3f, 2.2f, 0.2f), Vec3(0.5f, 0.32f, 0.24f));
    door.radius = 0.08f;
    // The door's face stands 0.15 out from the wall and a window's 0.09, so where three columns
    // put a window at x = 0 the door covers its lower part without the two faces coinciding.
    addMesh(world, house, "Door", Vec3(0, 1.1f, d / 2 + 0.05f), door);
}

void addTree(World& world, ObjectId parent, Vec3 at, int seed) {
    ObjectId tree = addObject(world, parent, "Tree", at);
    // One factor, 0.8 to 1.3, scales sizes and heights alike, so the parts keep meeting: the trunk
    // ends at 2.0 * s and the round crown begins at 1.7 * s.
    float s = 0.8f + 0.5f * hash01(seed, 7);
    addMesh(world, tree, "Trunk", Vec3(0, 1.0f * s, 0), mesh(Shape::Cylinder, Vec3(0.35f, 2.0f, 0.35f) * s, Vec3(0.55f, 0.38f, 0.25f)));
    if (hash01(seed, 8) < 0.5f) {
        addMesh(world, tree, "Crown", Vec3(0, 3.0f * s, 0), mesh(Shape::Sphere, Vec3(2.6f) * s, Vec3(0.35f, 0.72f, 0.3f)));
    } else {
        addMesh(world, tree, "Crown", Vec3(0, 3.4f * s, 0), mesh(Shape::Cone, Vec3(2.4f, 3.8f, 2.4f) * s, Vec3(0.2f, 0.58f, 0.36f)));
    }
}

void addLamp(World& world, ObjectId parent, Vec3 at) {
    ObjectId lamp = addObject(world, parent, "Lamp", at);
    addMesh(world, lamp, "Pole", Vec3(0, 2.2f, 0), mesh(Shape::Cylinder, Vec3(0.14f, 4.4f, 0.14f), Vec3(0.3f, 0.33f, 0.38f)));
    MeshRenderer bulb = mesh(Shape::Sphere, Vec3(0.45f), Vec3(1.0f, 0.95f, 0.8f));
    // The glow belongs to the bulb's material; no point light is attached here.
    bulb.material.emissive = Vec3(0.5f, 0.45f, 0.3f);
    addMesh(world, lamp, "Bulb", Vec3(0, 4.5f, 0), bulb);
}

// One block: the crossing at its corner, a street along X and one along Z (the neighbours' streets close
// the block), houses facing the streets, trees along the walks and lamps at the corners.
void addBlock(World& world, ObjectId town, int bx, int bz) {
    // The origin is the middle of the crossing, and both streets run 60 from it to the next
    // block's crossing. The road reaches 4.5 to each side and the walks from 4.5 to 8.5; the
    // positions below are fixed numbers that fit this size.
    const float size = 60, half = size / 2;
    ObjectId block = addObject(world, town, "Block", Vec3(float(bx) * size, 0, float(bz) * size));
    Vec3 asphalt(0.32f, 0.34f, 0.38f), kerb(0.78f, 0.78f, 0.76f);
    addMesh(world, block, "StreetX", Vec3(half, 0.02f, 0), mesh(Shape::Box, Vec3(size, 0.04f, 9), asphalt));
    addMesh(world, block, "StreetZ", Vec3(0, 0.02f, half), mesh(Shape::Box, Vec3(9, 0.04f, size), asphalt));
    for (float s : {-1.0f, 1.0f}) {
        addMesh(world, block, "Walk", Vec3(half, 0.08f, s * 6.5f), mesh(Shape::Box, Vec3(size, 0.16f, 4), kerb));
        addMesh(world, block, "Walk", Vec3(s * 6.5f, 0.08f, half), mesh(Shape::Box, Vec3(4, 0.16f, size), kerb));
    }
    MeshRenderer dash = mesh(Shape::Box, Vec3(0.25f, 0.05f, 3), Vec3(0.98f, 0.96f, 0.9f));
    dash.castShadow = false;
    for (int i = 0; i < 5; ++i) {
        // Dashes 3 long, centred from 12 to 50, cover 10.5 to 51.5, which keeps them off the walks
        // of this crossing (up to 8.5) and the next (from 51.5). Their tops lie at 0.055, above
        // the asphalt's 0.04, or the street would hide them.
        float at = 12 + float(i) * 9.5f;
        addMesh(world, block, "Dash", Vec3(0, 0.03f, at), dash);
        addMesh(world, block, "Dash", Vec3(at, 0.03f, 0), dash, Vec3(90, 0, 0));
    }
    // The block's place sets the seed, and the offsets added below give its six houses six
    // different seeds.
    int seed = bx * 31 + bz * 17;
    for (int i = 0; i < 3; ++i) {
        float x = 18 + float(i) * 14;
        addHouse(world, block, Vec3(x, 0, 17), 180, seed + i);     // faces the street along X
        addHouse(world, block, Vec3(x, 0, 43), 0, seed + i + 5);   // faces the next block's street
    }
    for (int i = 0; i < 5; ++i) {
        addTree(world, block, Vec3(12 + float(i) * 10, 0, 10 + 0.8f * hash01(seed, i)), seed + i);
        addTree(world, block, Vec3(9.8f, 0, 14 + float(i) * 9), seed + i + 9);
    }
    addLamp(world, block, Vec3(6.5f, 0, 6.5f));
    // Negative x puts this lamp on the walk across the Z street, outside the block's own square.
    addLamp(world, block, Vec3(-6.5f, 0, 36));
}

} // namespace

MeshRenderer mesh(Shape shape, Vec3 size, Vec3 color) {
    MeshRenderer m;
    m.shape = shape;
    m.size = size;
    m.material.color = color;
    return m;
}

// Position and angles are relative to the parent; the angles are in degrees, yaw first.
ObjectId addObject(World& world, ObjectId parent, std::string name, Vec3 position, Vec3 yawPitchRoll) {
    ObjectId id = world.create(std::move(name), parent);
    world.setLocalPosition(id, position);
    world.setLocalRotation(id, quatFromYawPitchRoll(yawPitchRoll));
    return id;
}

ObjectId addMesh(World& world, ObjectId parent, std::string name, Vec3 position, const MeshRenderer& m,
                 Vec3 yawPitchRoll) {
    ObjectId id = addObject(world, parent, std::move(name), position, yawPitchRoll);
    attach(world, id, m);
    return id;
}

ObjectId buildTown(World& world, int blocks) {
    ObjectId town = world.create("Town");
    addMesh(world, town, "Ground", Vec3(0), mesh(Shape::Plane, Vec3(1200, 1, 1200), Vec3(0.5f, 0.78f, 0.38f)));
    // Gives `blocks` steps on each axis whether odd or even: 3 runs from -1 to 1, 4 from -2 to 1.
    // Zero or less leaves just the ground.
    for (int bx = -blocks / 2; bx < blocks - blocks / 2; ++bx)
        for (int bz = -blocks / 2; bz < blocks - blocks / 2; ++bz) addBlock(world, town, bx, bz);
    return town;
}

// The wheels, 1.1 across and centred at 0.55, touch y = 0, and the body spans 0.55 to 3.15. Trim
// and glass overlap the body and stand a few centimetres proud of it, so no two faces share a
// plane and flicker.
ObjectId buildBus(World& world, ObjectId parent, Vec3 position, float yaw) {
    ObjectId bus = addObject(world, parent, "Bus", position, Vec3(yaw, 0, 0));
    MeshRenderer body = mesh(Shape::RoundedBox, Vec3(2.5f, 2.6f, 10), Vec3(1.0f, 0.8f, 0.12f));
    body.radius = 0.45f;
    body.material.shininess = 0.5f;
    addMesh(world, bus, "Body", Vec3(0, 1.85f, 0), body);
    MeshRenderer skirt = mesh(Shape::RoundedBox, Vec3(2.56f, 0.5f, 10.06f), Vec3(0.2f, 0.45f, 0.85f));
    skirt.radius = 0.2f;
    addMesh(world, bus, "Stripe", Vec3(0, 1.0f, 0), skirt);
    MeshRenderer glass = mesh(Shape::RoundedBox, Vec3(2.6f, 1.0f, 8.2f), Vec3(0.12f, 0.2f, 0.32f));
    glass.radius = 0.12f;
    glass.material.shininess = 0.9f;
    glass.material.opacity = 0.85f;
    // A single box running through the body, 0.05 wider on each side, shows as the windows of both
    // sides.
    addMesh(world, bus, "SideWindows", Vec3(0, 2.35f, 0.6f), glass);
    MeshRenderer windscreen = mesh(Shape::RoundedBox, Vec3(2.2f, 1.2f, 0.2f), Vec3(0.12f, 0.2f, 0.32f));
    windscreen.radius = 0.1f;
    windscreen.material.shininess = 0.9f;
    addMesh(world, bus, "Windscreen", Vec3(0, 2.3f, -4.95f), windscreen);
    // Copied for its colour, shine and corner radius; only the size differs.
    MeshRenderer rearWindow = windscreen;
    rearWindow.size = Vec3(2.0f, 0.9f, 0.2f);
    addMesh(world, bus, "RearWindow", Vec3(0, 2.45f, 4.95f), rearWindow);
    MeshRenderer tail = mesh(Shape::RoundedBox, Vec3(0.3f, 0.5f, 0.12f), Vec3(0.9f, 0.1f, 0.1f));
    tail.radius = 0.06f;
    tail.material.emissive = Vec3(0.35f, 0.02f, 0.02f);
    for (float x : {-1.0f, 1.0f}) addMesh(world, bus, "TailLight", Vec3(x, 1.5f, 5.0f), tail);
    MeshRenderer roofBox = mesh(Shape::RoundedBox, Vec3(1.6f, 0.35f, 3), Vec3(0.95f, 0.95f, 0.95f));
    roofBox.radius = 0.15f;
    // Its underside, at 3.125, sinks just below the roof at 3.15, so no gap shows.
    addMesh(world, bus, "RoofUnit", Vec3(0, 3.3f, 1.5f), roofBox);
    MeshRenderer lamp = mesh(Shape::Sphere, Vec3(0.35f, 0.35f, 0.15f), Vec3(1, 1, 0.9f));
    lamp.material.emissive = Vec3(0.8f, 0.8f, 0.6f);
    for (float x : {-0.85f, 0.85f}) addMesh(world, bus, "Headlight", Vec3(x, 1.1f, -5.02f), lamp);
    MeshRenderer wheel = mesh(Shape::Wheel, Vec3(0.4f, 1.1f, 1.1f), Vec3(0.12f, 0.12f, 0.14f));
    for (float x : {-1.15f, 1.15f})
        for (float z : {-3.2f, 3.2f}) addMesh(world, bus, "Wheel", Vec3(x, 0.55f, z), wheel);
    return bus;
}

// The eye sits 12.5 behind the target and 4.8 up, a little to one side, and looks at a point 8
// ahead, all turned by `yaw`. The result is set as a local pose, so `target` has to be in the
// parent's space.
ObjectId addChaseCamera(World& world, ObjectId parent, Vec3 target, float yaw) {
    Quat turn = quatFromYawPitchRoll(Vec3(yaw, 0, 0));
    Vec3 eye = target + turn * Vec3(-1.5f, 4.8f, 12.5f);
    Vec3 look = target + turn * Vec3(0, 1.5f, -8);
    ObjectId cam = world.create("Camera", parent);
    world.setLocalPosition(cam, eye);
    world.setLocalRotation(cam, lookRotation(look - eye));
    attach(world, cam, Camera{});
    return cam;
}

ObjectId addEnvironment(World& world, ObjectId parent) {
    ObjectId id = world.create("Environment", parent);
    Environment env;
    // Points downward and is about 1.19 long, so it is not a unit vector as stored.
    env.sunDirection = Vec3(-0.55f, -1.0f, -0.35f);
    attach(world, id, env);
    return id;
}

ObjectId uiObject(World& world, ObjectId parent, const char* name, Vec2 anchor, Vec2 position, Vec2 size) {
    ObjectId id = world.create(name, parent);
    world.setLocalPosition(id, Vec3(position, 0));
    RectTransform r;
    // Using one point for both anchors and the pivot pins the rectangle at a fixed size by its
    // matching corner or edge: {0, 1} with position {40, -40} puts its top left corner 40 in from
    // the parent's left and 40 below its top.
    r.anchorMin = r.anchorMax = r.pivot = anchor;
    r.size = size;
    attach(world, id, r);
    return id;
}

namespace {


UiText label(const char* text, float size, bool bold) {
    UiText t;
    t.text = text;
    t.fontSize = size;
    t.bold = bold;
    return t;
}

} // namespace

ObjectId buildHud(World& world) {
    ObjectId canvas = world.create("Hud");
    attach(world, canvas, Canvas{});
    ObjectId panel = uiObject(world, canvas, "Panel", {0, 1}, {40, -40}, {620, 300});
    UiImage plate;
    plate.color = Vec4(0.16f, 0.36f, 0.85f, 0.95f);
    plate.gradientTop = Vec4(0.3f, 0.6f, 1.0f, 0.95f);
    plate.cornerRadius = 36;
    plate.shadow = true;
    attach(world, panel, plate);
    ObjectId title = uiObject(world, panel, "Title", {0.5f, 1}, {0, -20}, {560, 90});
    UiText t = label("Skyport Shuttle", 64, true);
    t.outline = Vec4(0.05f, 0.15f, 0.4f, 1);
    attach(world, title, t);
    ObjectId line = uiObject(world, panel, "Route", {0.5f, 1}, {0, -110}, {560, 50});
    UiText route = label("Route 7 \xE2\x80\x93 Harbour \xE2\x86\x92 Airport", 34, false);
    attach(world, line, route);
    ObjectId play = uiObject(world, panel, "Play", {0.5f, 0}, {0, 30}, {300, 96});
    UiImage button;
    button.color = Vec4(0.3f, 0.85f, 0.4f, 1);
    button.gradientTop = Vec4(0.5f, 0.95f, 0.55f, 1);
    // Half the height of 96, which rounds the ends fully; the round buttons below use half their
    // size in the same way.
    button.cornerRadius = 48;
    button.shadow = true;
    attach(world, play, button);
    attach(world, play, UiButton{});
    ObjectId playIcon = uiObject(world, play, "Icon", {0, 0.5f}, {20, 0}, {70, 70});
    UiImage icon;
    // Zero alpha leaves the plate invisible, so just the icon shows.
    icon.color = Vec4(0);
    icon.icon = Icon::Play;
    attach(world, playIcon, icon);
    ObjectId playText = uiObject(world, play, "Label", {0.5f, 0.5f}, {25, 0}, {200, 90});
    // Shifted 25 right of the middle to make room for the icon, which takes up 20 to 90 from the
    // left.
    attach(world, playText, label("DRIVE", 48, true));

    // Ends 150 from the right edge, leaving 20 beside the pause button, which spans 40 to 130.
    ObjectId fuel = uiObject(world, canvas, "Fuel", {1, 1}, {-150, -60}, {360, 36});
    UiSlider bar;
    bar.value = 0.65f;
    attach(world, fuel, bar);
    ObjectId pause = uiObject(world, canvas, "Pause", {1, 1}, {-40, -40}, {90, 90});
    UiImage pauseImage;
    pauseImage.color = Vec4(1, 1, 1, 0.9f);
    pauseImage.cornerRadius = 45;
    pauseImage.icon = Icon::Pause;
    pauseImage.iconColor = Vec4(0.2f, 0.3f, 0.5f, 1);
    pauseImage.shadow = true;
    attach(world, pause, pauseImage);
    ObjectId wheel = uiObject(world, canvas, "Wheel", {0, 0}, {60, 60}, {260, 260});
    world.setLocalRotation(wheel, quatFromYawPitchRoll(Vec3(0, 0, 25)));
    UiImage wheelImage;
    wheelImage.color = Vec4(0);
    wheelImage.icon = Icon::Wheel;
    wheelImage.iconColor = Vec4(1, 1, 1, 0.85f);
    attach(world, wheel, wheelImage);
    // The right button spans 60 to 220 from the right edge and the left one 250 to 410, a gap of
    // 30.
    for (int i = 0; i < 2; ++i) {
        ObjectId steer = uiObject(world, canvas, i ? "SteerRight" : "SteerLeft", {1, 0}, {i ? -60.0f : -250.0f, 60},
                                  {160, 160});
        UiImage p;
        p.color = Vec4(1, 1, 1, 0.85f);
        p.iconColor = Vec4(0.95f, 0.45f, 0.2f, 1);
        p.cornerRadius = 80;
        p.icon = i ? Icon::Right : Icon::Left;
        p.shadow = true;
        attach(world, steer, p);
    }
    return canvas;
}

} // namespace sky::sample
