#include "GlFixture.h"

#include <dlfcn.h>

#include <cstdlib>

#include "engine/render/Gl.h"
#include "engine/render/OffscreenContext.h"
#include "engine/render/SceneSnapshot.h"
#include "engine/ui/UiLayout.h"

namespace sky::test {

namespace {

struct Session {
    OffscreenContext context; // declared first: outlives the renderer's GL objects
    std::unique_ptr<Renderer> renderer;
    std::string error;
};

std::unique_ptr<Session>& session() {
    static std::unique_ptr<Session> s;
    return s;
}

// The GL driver is unloaded when SDL shuts down, and what it still referenced from its own globals then
// shows as leaked from an unknown module. Kept loaded, that memory stays reachable and leak checking stays
// useful for the renderer's own allocations. (The software driver's file also serves the other names.)
void keepGlDriverLoaded() {
    for (const char* dir : {"/usr/lib/x86_64-linux-gnu/dri", "/usr/lib/aarch64-linux-gnu/dri", "/usr/lib/dri",
                            "/usr/lib64/dri"})
        dlopen((std::string(dir) + "/swrast_dri.so").c_str(), RTLD_LAZY | RTLD_NODELETE);
}

// Ends GL while the process is still whole, rather than in static destruction.
class CloseSession : public ::testing::Environment {
  public:
    void TearDown() override { session().reset(); }
};
[[maybe_unused]] auto* const closeSession = ::testing::AddGlobalTestEnvironment(new CloseSession);

} // namespace

} // namespace sky::test

// Under the leak checker: the desktop message bus library, which the video start-up touches, keeps a
// buffer for the life of the process. It is not the renderer's.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}

namespace sky::test {

void GlTest::SetUp() {
    const char* display = std::getenv("DISPLAY");
    ASSERT_TRUE(display && *display) << "no DISPLAY: run these tests through run-under-xvfb.sh";
    auto& s = session();
    if (!s) {
        keepGlDriverLoaded();
        s = std::make_unique<Session>();
        // The same tests run once more on GL ES 3.0, where the shaders must keep to GLSL ES 3.00.
        const char* es = std::getenv("SKYPORT_TEST_GLES");
        auto api = es && *es == '1' ? OffscreenContext::Api::Es30 : OffscreenContext::Api::DesktopCore33;
        // And on desktop GL once more at high quality, which this machine's software renderer would not
        // pick by itself.
        Renderer::Desc desc;
        const char* quality = std::getenv("SKYPORT_TEST_QUALITY");
        if (quality && std::string(quality) == "high") desc.quality = Renderer::Quality::High;
        if (s->context.open(s->error, api)) s->renderer = Renderer::create(desc, s->error);
        if (s->renderer && glIsDesktop() != (api == OffscreenContext::Api::DesktopCore33)) {
            s->error = "asked for " + std::string(es ? "GL ES" : "desktop GL") + " but got the other";
            s->renderer.reset();
        }
    }
    ASSERT_TRUE(s->renderer) << s->error;
}

Renderer& GlTest::renderer() {
    return *session()->renderer;
}

Frame GlTest::render(const World& world, int width, int height, const char* shotSuffix) {
    Vec2 size{float(width), float(height)};
    UiLayout layout;
    layout.compute(world, size);
    renderer().render(world, layout, size);
    Frame f{width, height, renderer().readPixels(size)};
    EXPECT_EQ(f.rgba.size(), size_t(width) * size_t(height) * 4);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "the frame used GL wrongly";
    if (const char* dir = std::getenv("SKYPORT_RENDER_SHOTS")) {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name() + shotSuffix;
        for (char& c : name)
            if (c == '/') c = '_';
        std::string error;
        if (!writePng(std::string(dir) + "/" + name + ".png", f.rgba, width, height, error))
            ADD_FAILURE() << error;
    }
    return f;
}

ObjectId addCamera(World& w, ObjectId parent, Vec3 eye, Vec3 target, float fov) {
    ObjectId id = w.create("Camera", parent);
    w.setLocalPosition(id, eye);
    w.setLocalRotation(id, lookRotation(target - eye));
    Camera c;
    c.fieldOfView = fov;
    attach(w, id, c);
    return id;
}

ObjectId addEnvironment(World& w, ObjectId parent, const Environment& env) {
    ObjectId id = w.create("Environment", parent);
    attach(w, id, env);
    return id;
}

ObjectId addCanvas(World& w) {
    ObjectId id = w.create("Canvas");
    attach(w, id, Canvas{});
    return id;
}

ObjectId addUi(World& w, ObjectId parent, Vec2 anchor, Vec2 position, Vec2 size) {
    ObjectId id = w.create("Ui", parent);
    w.setLocalPosition(id, Vec3(position, 0));
    RectTransform r;
    r.anchorMin = r.anchorMax = r.pivot = anchor;
    r.size = size;
    attach(w, id, r);
    return id;
}

Vec2 project(const World& w, Vec3 point, int width, int height) {
    CameraView v = cameraView(w, pickCamera(w), float(width) / float(height));
    Vec4 clip = v.viewProjection * Vec4(point, 1);
    Vec2 ndc = Vec2(clip) / clip.w;
    return Vec2((ndc.x * 0.5f + 0.5f) * float(width), (0.5f - ndc.y * 0.5f) * float(height));
}

} // namespace sky::test
