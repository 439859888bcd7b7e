#pragma once
#include <cstdint>

namespace sky {

class Behaviour;

// Identity of a component class without RTTI: the address of a per-class static.
using ComponentType = const void*;
template <class T> ComponentType componentTypeOf() {
    static const char tag = 0;
    return &tag;
}

// Base of everything attached to a scene object (scripts, UI elements, meshes, bodies). Owned by its
// object; destroyed with it.
class Component {
  public:
    virtual ~Component() = default;
    virtual ComponentType type() const = 0;
    virtual Behaviour* asBehaviour() { return nullptr; }
};

// Adds the type() override to a concrete component class.
template <class Derived, class Base = Component> class ComponentOf : public Base {
  public:
    static ComponentType staticType() { return componentTypeOf<Derived>(); }
    ComponentType type() const override { return staticType(); }
};

} // namespace sky
