/*
 * Counts the rounds in a weapon's clip and the spare rounds behind it. Reloading moves rounds from
 * the spare to the clip, and tells listeners only for the local player.
 */
#include "combat/AmmoData.h"

#include <algorithm>

#include "core/EventManager.h"
#include "core/events/EventWeaponAmmoChange.h"
#include "platform/engine/Log.h"

// A new weapon starts with a full clip and all its spare rounds.
AmmoData::AmmoData(int32_t clipSize, int32_t maxAmmo, bool unlimited) {
    if (maxAmmo >= kMaxAmmoLimit) {
        engine::LogError("Max ammo should be much than byte limit");
        maxAmmo = kMaxAmmoLimit;
    }
    _clipSize = clipSize;
    _maxAmmo = maxAmmo;
    _currentAmmoInClip = clipSize;
    _currentlyOwnedAmmo = maxAmmo;
    _unlimited = unlimited;
}

void AmmoData::Reset() {
    _currentAmmoInClip = _clipSize;
    _currentlyOwnedAmmo = _maxAmmo;
}

// Takes both counts as given, without bounds.
void AmmoData::ChangeAmmoSettings(int32_t ammoInClip, int32_t ownedAmmo) {
    _currentAmmoInClip = ammoInClip;
    _currentlyOwnedAmmo = ownedAmmo;
}

// A shot from an empty clip leaves 0.
void AmmoData::DeductAmmo() {
    // Kept within the clip: bounding it by the spare maximum instead would empty most of a clip
    // that is larger than the spare rounds on a single shot.
    _currentAmmoInClip = std::clamp(_currentAmmoInClip - 1, 0, std::max(_clipSize, 0));
}

void AmmoData::Reload(ReloadTypes reloadType, bool isLocal) {
    bool done = false;
    if (reloadType == ReloadTypes::One) {
        if (_currentAmmoInClip != _clipSize && _currentlyOwnedAmmo > 0) {
            ++_currentAmmoInClip;
            --_currentlyOwnedAmmo;
            done = true;
        }
    } else if (reloadType == ReloadTypes::Full) {
        // With a clip of 30 holding 10, 20 are missing: 15 spare rounds give 25 and 0, while 50
        // give 30 and 30.
        const int32_t missing = _clipSize - _currentAmmoInClip;
        if (_currentlyOwnedAmmo < missing) {
            _currentAmmoInClip += _currentlyOwnedAmmo;
            _currentlyOwnedAmmo = 0;
        } else {
            _currentAmmoInClip = _clipSize;
            _currentlyOwnedAmmo -= missing;
        }
        // A full reload counts as done even when no round moved, so the event is still sent.
        done = true;
    }
    if (done && isLocal) {
        EventManager::Send(EventWeaponAmmoChange::Create(this));
    }
}
