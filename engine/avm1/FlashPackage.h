#pragma once

#include <string_view>

namespace vdn::avm1 {

class Object;
class Vm;

// The holder of a Flash Player 8 package ("flash.geom"), made on first use
// with its parents. Packages are hidden from enumeration and from movies
// before SWF 8, as the player's own are.
Object* flashPackage(Vm& vm, std::string_view path);

// Puts a class constructor into its package under `name`, with the flags of
// the package's classes.
void definePackageClass(Vm& vm, std::string_view packagePath, std::string_view name, Object* constructor);

// The class at "flash.geom.Point" as the movie sees it now, or null: the
// built-ins that hand out geometry objects go through it, so a class a
// script put in its place is used as Flash Player uses it.
Object* packageClass(Vm& vm, std::string_view path);

} // namespace vdn::avm1
