#pragma once
// What a shot meets on a piece of the environment: the surface material (decal and impact
// effect), whether it keeps decals, and whether shots pass through it as if it were not there.
#include "combat/MaterialTypes.h"

class EnvironmentProfile {
public:
    EnvironmentProfile() = default;
    EnvironmentProfile(::MaterialTypes materialType, bool leaveDecal, bool fullPenetration)
        : _materialType(materialType), LeaveDecal(leaveDecal), FullPenetration(fullPenetration) {}

    ::MaterialTypes MaterialType() const { return _materialType; }
    void SetMaterialType(::MaterialTypes value) { _materialType = value; }

private:
    ::MaterialTypes _materialType = ::MaterialTypes::Brick;

public:
    bool LeaveDecal = true;
    bool FullPenetration = false;
};
