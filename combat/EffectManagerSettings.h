#pragma once
// Tuning of the bullet traces and decals.
#include <cstdint>
#include <string>
#include <vector>

#include "combat/MaterialTypes.h"

class EffectManagerSettings {
public:
    // One decal set: its templates, its surface, and how many of the scene's decals it takes.
    struct DecalProperties {
        std::vector<std::string> Decals;
        ::MaterialTypes MaterialType = ::MaterialTypes::Brick;
        int32_t PoolCount = 0;
    };

    std::string BulletTracePrefab;
    int32_t BulletTraceMaxAmount = 25;
    float BulletTraceFadeTime = 0.07f;  // before the tail starts to follow the head
    float BulletTraceNonHitDistance = 100.0f;
    float MuzzleVelocity = 180.0f;  // of head and tail, units per second
    float DecalFadeTime = 2.0f;
    std::vector<DecalProperties> DecalArray;
};
