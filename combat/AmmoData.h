#pragma once
// The ammunition counters of one weapon instance. The counters never consult the unlimited flag;
// the callers do.
#include <cstdint>

#include "combat/ReloadTypes.h"

class AmmoData {
public:
    // The weapon record carries the counts as one byte each, so the maximum is kept below 255.
    static constexpr int32_t kMaxAmmoLimit = 255;

    // Full clip and full spare rounds; a maximum of 255 or more is logged and cut to 255.
    AmmoData(int32_t clipSize, int32_t maxAmmo, bool unlimited);

    bool Unlimited() const { return _unlimited; }
    void SetUnlimited(bool value) { _unlimited = value; }
    int32_t CurrentAmmoInClip() const { return _currentAmmoInClip; }
    void SetCurrentAmmoInClip(int32_t value) { _currentAmmoInClip = value; }
    int32_t CurrentlyOwnedAmmo() const { return _currentlyOwnedAmmo; }
    void SetCurrentlyOwnedAmmo(int32_t value) { _currentlyOwnedAmmo = value; }
    int32_t ClipSize() const { return _clipSize; }
    int32_t MaxAmmo() const { return _maxAmmo; }

    // Clip full, spare rounds at the maximum.
    void Reset();
    void ChangeAmmoSettings(int32_t ammoInClip, int32_t ownedAmmo);
    // One round less in the clip, kept within 0 .. the clip size.
    void DeductAmmo();
    // A local reload that went through announces the new counters with EventWeaponAmmoChange.
    void Reload(ReloadTypes reloadType, bool isLocal);

private:
    bool _unlimited = false;
    int32_t _currentAmmoInClip = 0;
    int32_t _clipSize = 0;
    int32_t _currentlyOwnedAmmo = 0;
    int32_t _maxAmmo = 0;
};
