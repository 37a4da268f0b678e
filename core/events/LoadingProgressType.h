#pragma once
#include <cstdint>

// The stage of the match set-up that a loading-progress report belongs to.
enum class LoadingProgressType : int32_t {
    InitializingData = 0,
    DataGathering = 1,
    SceneLoading = 2,
    CharacterInstantiating = 3,
    LinkingDatas = 4,
};
