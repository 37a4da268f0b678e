/*
 * Compares definitions by id alone; null equals none.
 */
#include "combat/WeaponData.h"

bool WeaponData::Equals(const WeaponData* other) const {
    return other != nullptr && other->_id == _id;
}
