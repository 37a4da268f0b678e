#pragma once
// The tutorial keys and preference names the code refers to; every other step lives in the
// authored tutorial data.
namespace TorvexTutorial::TutorialStepConstraints {

inline constexpr const char* TutorialMap = "TutorialMap";
inline constexpr const char* FirstPlay = "FirstPlay";
inline constexpr const char* SecondPlay = "SecondPlay";
inline constexpr const char* PremiumChest = "PremiumChest";
inline constexpr const char* TutorialPrevix = "T:";
inline constexpr const char* StepPrevix = "S:";
inline constexpr const char* SkipAI = "SkipAI";

}  // namespace TorvexTutorial::TutorialStepConstraints
