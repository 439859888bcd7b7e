#pragma once
#include "scripts/platform/Script.h"

namespace sky {

// The attempt being played: the bus the level controller switched on and the level's two stop markers.
// One per game (a game slot), written by the level controller when it brings the level on; what an
// earlier attempt left there stops resolving with that scene's objects. Every script and tool that
// drives, follows or points at the bus or the goals asks here, and nothing looks them up by name.
struct LevelInPlay {
    ObjectId bus;
    ObjectId pickup; // the pick-up stop's marker ("Complete-Parking_pickup" of the level group)
    ObjectId drop;   // the drop-off's marker ("Complete-Parking_drop")
    // Where a level wants the way to each goal to pass, when its streets' shortest way is not the one it
    // means ("ViaToStop" and "ViaToDrop" in the level group); none for most levels.
    ObjectId pickupVia, dropVia;

    static LevelInPlay& of(GameSlots& game) { return game.get<LevelInPlay>(); }

    // `objects` tells which objects are on: a script, or the world for the tools outside the scripts.
    // The bus while it is on; none before the level is set up.
    template <class Objects> ObjectId activeBus(const Objects& objects) const {
        return objects.activeInHierarchy(bus) ? bus : ObjectId{};
    }
    // Where to drive now: the pick-up marker while it shows, then the drop-off's once it shows.
    template <class Objects> ObjectId goal(const Objects& objects) const {
        if (objects.activeInHierarchy(pickup)) return pickup;
        return objects.activeInHierarchy(drop) ? drop : ObjectId{};
    }
    // The place the way to the current goal passes, if the level gives one.
    template <class Objects> ObjectId via(const Objects& objects) const {
        ObjectId g = goal(objects);
        ObjectId v = g && g == pickup ? pickupVia : g && g == drop ? dropVia : ObjectId{};
        return objects.activeInHierarchy(v) ? v : ObjectId{};
    }
};

} // namespace sky
