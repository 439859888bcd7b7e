#include "scripts/gameplay/ParkCameraPlace.h"

#include <algorithm>
#include <vector>

#include "scripts/gameplay/LevelInPlay.h"
#include "scripts/gameplay/PassengerWalkers.h"

namespace sky {

const ScriptType& ParkCameraPlace::scriptTypeInfo() {
    static const ScriptType type = ScriptTypeBuilder<ParkCameraPlace>("ParkCameraPlace")
                                       .field("Door", &ParkCameraPlace::Door)
                                       .required()
                                       .build();
    return type;
}

namespace {

// The view from ahead of the bus, out on the door's side and above, looking back along it at the door:
// the spot the boarding was framed for, from the door's point in the bus's own axes.
const Vec3 kFromDoor{2.9f, 4.0f, -10.1f};
constexpr float kFocusHeight = 1.0f; // the walkers' middle, metres above their feet
constexpr float kHeadHeight = 1.5f;
constexpr float kSpreadFactor = 1.3f; // stands back further the further the walkers are from the door
constexpr float kAtTheEnd = 0.6f;     // a hit this near the point looked at is the walker itself
constexpr float kHalfWidth = 0.25f;   // a walker shows past a pole that hides the middle of it

} // namespace

bool ParkCameraPlace::sees(Vec3 eye, Vec3 point) const {
    RaycastHit hit = raycast(eye, point, LevelInPlay::of(slots()).bus);
    return !hit.hit || hit.distance >= glm::distance(eye, point) - kAtTheEnd;
}

// A walker shows when its head or either side of it does.
bool ParkCameraPlace::seesWalker(Vec3 eye, Vec3 head) const {
    Vec3 across = glm::cross(head - eye, Vec3(0, 1, 0));
    if (glm::length(across) < 1e-3f) return sees(eye, head);
    across = glm::normalize(across) * kHalfWidth;
    return sees(eye, head) || sees(eye, head + across) || sees(eye, head - across);
}

void ParkCameraPlace::awake() {
    if (!isValid(Door)) return;
    ObjectId bus = LevelInPlay::of(slots()).bus;
    Vec3 door = position(Door) + Vec3(0, kFocusHeight, 0);
    std::vector<Vec3> heads;
    if (WalktoBus* w = resolve(WalktoBus::Instance(slots()))) heads.push_back(position(w->gameObject()));
    if (WalktoBus2* w = resolve(WalktoBus2::Instance(slots()))) heads.push_back(position(w->gameObject()));
    Vec3 focus = door;
    float spread = 0;
    for (Vec3& h : heads) {
        focus += h + Vec3(0, kFocusHeight, 0);
        spread = std::max(spread, glm::distance(Vec2(h.x, h.z), Vec2(door.x, door.z)));
        h.y += kHeadHeight;
    }
    focus /= float(heads.size() + 1);

    // The door's point turns with the bus, so its axes are the bus's.
    Vec3 away = glm::normalize(rotation(Door) * kFromDoor);
    away *= std::max(glm::length(kFromDoor), kSpreadFactor * spread + 4);

    // Up first (what blocks is low: a shelter's roof, a tree's crown), then nearer; the first spot that
    // the door can reach and that sees the door and every walker wins, else the one that sees most.
    // A spot is reached from the door, beside the bus and clear of the stop's props.
    Vec3 best{0.0f};
    int bestSeen = -1;
    auto clear = [&](Vec3 eye) {
        return !raycast(door, eye + glm::normalize(eye - door) * kClearance, bus).hit;
    };
    for (float up : {0.0f, 2.0f, 4.0f, 6.0f}) {
        for (float in : {1.0f, 0.8f, 0.6f, 0.45f}) {
            Vec3 eye = focus + away * in + Vec3(0, up, 0);
            if (!clear(eye)) continue;
            int seen = int(sees(eye, door));
            for (Vec3 h : heads)
                seen += int(seesWalker(eye, h));
            if (seen > bestSeen) {
                best = eye;
                bestSeen = seen;
            }
            if (seen == int(heads.size()) + 1) break;
        }
        if (bestSeen == int(heads.size()) + 1) break;
    }
    if (bestSeen < 0) {
        // Boxed in: as far out as the first prop allows, short of it.
        Vec3 eye = focus + away;
        RaycastHit way = raycast(door, eye, bus);
        float d = way.hit ? std::max(0.0f, way.distance - kClearance) : glm::distance(door, eye);
        best = door + glm::normalize(eye - door) * d;
    }
    setPosition(gameObject(), best);
    lookAt(gameObject(), focus);
}

} // namespace sky
