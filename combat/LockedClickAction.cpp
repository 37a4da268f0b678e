/*
 * Turns a LockedClickAction into its name; a value without a case, such as 1, becomes "1".
 */
#include "combat/LockedClickAction.h"

std::string ToString(LockedClickAction value) {
    switch (value) {
        case LockedClickAction::Default: return "Default";
        case LockedClickAction::Promotions: return "Promotions";
        case LockedClickAction::HalloweenSpecial: return "HalloweenSpecial";
    }
    return std::to_string(static_cast<int32_t>(value));
}
