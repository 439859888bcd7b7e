#include "scripts/screens/BusSelection.h"

#include "scripts/flow/Routes.h"

namespace sky {

namespace {
constexpr const char* kPlay = "PLAY";
constexpr int kBuses = 6;
constexpr double kStepSeconds = 0.5;
} // namespace

const ScriptType& BusSelection::scriptTypeInfo() {
    static const ScriptType type = ScriptTypeBuilder<BusSelection>("BusSelection")
                                       .field("MainCam", &BusSelection::MainCam)
                                       .required()
                                       .field("BackBtn", &BusSelection::BackBtn)
                                       .required()
                                       .field("PlayBtn", &BusSelection::PlayBtn)
                                       .required()
                                       .field("Pos1", &BusSelection::Pos1)
                                       .required()
                                       .field("Pos2", &BusSelection::Pos2)
                                       .required()
                                       .field("Pos3", &BusSelection::Pos3)
                                       .required()
                                       .field("Pos4", &BusSelection::Pos4)
                                       .required()
                                       .field("Pos5", &BusSelection::Pos5)
                                       .required()
                                       .field("Pos6", &BusSelection::Pos6)
                                       .required()
                                       .field("PlayText", &BusSelection::PlayText)
                                       .required()
                                       .field("BusCards", &BusSelection::BusCards)
                                       .op("NextBtn", &BusSelection::NextBtn)
                                       .op("PrevBtn", &BusSelection::PrevBtn)
                                       .op("PlayBtnClick", &BusSelection::PlayBtnClick)
                                       .op("Back", &BusSelection::Back)
                                       .build();
    return type;
}

// The screen opens on the bus that PLAY would put in the level: the stored choice, or bus 1 when none
// is stored (or the stored one is no bus), as the level controller reads it. Nothing is stored until the
// player steps.
void BusSelection::start() {
    int64_t stored = store().getInt("CurrentBus");
    int bus = stored >= 1 && stored <= kBuses ? int(stored) : 1;
    setLocalPosition(MainCam, localPosition(viewpoint(bus)));
    setRotation(MainCam, rotation(viewpoint(bus)));
    showCard(bus);
    setText(PlayText, kPlay);
    buttonEntrance(BackBtn, AxisY, -2000, 0.1);
    buttonEntrance(PlayBtn, AxisY, -2000, 0.6);
}

void BusSelection::NextBtn() {
    if (int from = busInView(1, kBuses - 1)) stepTo(from + 1);
}

void BusSelection::PrevBtn() {
    if (int from = busInView(2, kBuses)) stepTo(from - 1);
}

void BusSelection::PlayBtnClick() {
    if (text(PlayText) != kPlay) return;
    go(*this, routes::busSelectionPlay());
}

void BusSelection::Back() {
    go(*this, routes::busSelectionBack());
}

ObjectId BusSelection::viewpoint(int bus) const {
    const ObjectId points[kBuses] = {Pos1, Pos2, Pos3, Pos4, Pos5, Pos6};
    return points[bus - 1];
}

// Exact equality on purpose: a step ends exactly on its viewpoint, and while the camera glides it matches
// none, so a press mid-step is dropped rather than queued.
int BusSelection::busInView(int first, int last) const {
    float camX = localPosition(MainCam).x;
    for (int bus = first; bus <= last; ++bus)
        if (localPosition(viewpoint(bus)).x == camX) return bus;
    return 0;
}

// The camera turns at once and then glides to the new viewpoint.
void BusSelection::stepTo(int bus) {
    ObjectId to = viewpoint(bus);
    MoveTweenDesc glide;
    glide.target = MainCam;
    glide.axes = AxisXYZ;
    glide.values = position(to);
    glide.local = false;
    glide.duration = kStepSeconds;
    glide.ease = Ease::Linear;
    glide.direction = TweenDirection::To;
    moveTween(glide);
    setRotation(MainCam, rotation(to));
    setText(PlayText, kPlay);
    store().setInt("CurrentBus", bus);
    showCard(bus);
}

void BusSelection::showCard(int bus) const {
    for (size_t i = 0; i < BusCards.size(); ++i)
        setActive(BusCards[i], int(i) == bus - 1);
}

} // namespace sky
