/*
 * Turns a path or a bare name into one object id, or into an empty id with the reason in `why`.
 * Success leaves `why` untouched, so callers must judge by the id. The active check is layered on
 * the plain lookup.
 */
#include "app/ObjectLookup.h"

#include "app/ConsoleText.h"

namespace sky {

bool isObjectPath(std::string_view nameOrPath) {
    return nameOrPath.starts_with("/");
}

ObjectId lookupObject(const World& world, std::string_view nameOrPath, std::string& why) {
    if (isObjectPath(nameOrPath)) {
        // The same walk as the scene files' references, from the roots.
        ObjectId id = world.atPath({}, nameOrPath);
        if (!world.valid(id)) {
            why = "no object at the path " + quoteInput(nameOrPath);
            return {};
        }
        return id;
    }
    // The count is needed because find alone would hide that others share the name.
    size_t count = world.countNamed(nameOrPath);
    ObjectId first = world.find(nameOrPath);
    if (count == 0) {
        why = "no active object named " + quoteInput(nameOrPath);
        return {};
    }
    if (count > 1) {
        why = std::to_string(count) + " active objects are named " + quoteInput(nameOrPath) + " (" +
              escapeControls(world.path(first)) + ", " + escapeControls(world.path(world.nextNamed(first))) +
              (count > 2 ? ", ..." : "") + "); name one by its path";
        return {};
    }
    return first;
}

ObjectId lookupActiveObject(const World& world, std::string_view nameOrPath, std::string& why) {
    ObjectId id = lookupObject(world, nameOrPath, why);
    // Testing `id` first keeps the reason lookupObject already gave; this message is for paths,
    // which may lead to inactive objects.
    if (id && !world.activeInHierarchy(id)) {
        why = "the object at " + quoteInput(nameOrPath) + " is not active";
        return {};
    }
    return id;
}

} // namespace sky
