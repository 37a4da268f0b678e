/*
 * Builds weapon definitions, their skins and their tuning from JSON files. LoadRoster takes the
 * files in order, and ReadWeapon fills one definition, fetches its tuning files through caches
 * keyed by path and then reads its skins. Problems travel as engine::AssetError: Reference ties an
 * error in a tuning file to the member that named it, and LoadRoster logs the error and goes on
 * with the next file. A weapon thus enters the roster whole, with its skins, or not at all.
 */
#include "combat/WeaponRosterLoader.h"

#include <limits>
#include <set>
#include <utility>

#include "platform/engine/AssetReader.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Log.h"

namespace {

using engine::AssetReader;

// Weapon files name their members as paths ("Skins[2].Index"), as their authors know them.
constexpr AssetReader::Notation kNotation = AssetReader::Notation::MemberPath;

// These lists are what the enum reads below accept, so a new enumerator has to be added to its
// list before files can use it. Being at namespace scope, the arrays behind them last as long as
// the program.
constexpr std::initializer_list<WeaponTypes> kWeaponTypes = {
    WeaponTypes::Pistol, WeaponTypes::Shotgun,     WeaponTypes::Submachine, WeaponTypes::Rifle,
    WeaponTypes::Machinegun, WeaponTypes::SniperRifle, WeaponTypes::Melee,  WeaponTypes::Special};
constexpr std::initializer_list<SlotTypes> kSlotTypes = {SlotTypes::Primary, SlotTypes::Secondary, SlotTypes::Melee,
                                                         SlotTypes::Special};
constexpr std::initializer_list<AimTypes> kAimTypes = {AimTypes::None, AimTypes::Scope, AimTypes::CameraOnly};
constexpr std::initializer_list<SkinCategory> kSkinCategories = {SkinCategory::Common,    SkinCategory::Rare,
                                                                 SkinCategory::Epic,      SkinCategory::Legendary,
                                                                 SkinCategory::Special,   SkinCategory::Premium};
constexpr std::initializer_list<LockedClickAction> kLockedClickActions = {
    LockedClickAction::Default, LockedClickAction::Promotions, LockedClickAction::HalloweenSpecial};

// Used as the upper bound where only the lower one matters, as for counts and prices.
constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();

// A referenced tuning file: loaded through the loader's cache, so a shared file is one asset.
template <class T, class Load>
std::shared_ptr<T> Reference(AssetReader& reader, const char* member, Load load) {
    // A member left out and an empty text both mean that the weapon has no tuning of this kind,
    // which is a null pointer and not an error.
    const std::string path = reader.Text(member, "");
    if (path.empty()) return nullptr;
    try {
        return load(path);
    } catch (const engine::AssetError& e) {
        // Reported again through the weapon's reader, so the message ties the tuning file's
        // problem to the member that refers to it. Fail must not return, because nothing is
        // returned after it.
        reader.Fail(member, e.what());
    }
}

// Numbers, vectors and flags pass the field's current value as the fallback. As LoadTuning hands
// in a newly made object, a member left out keeps the class default: without SpreadMultiplier the
// weapon gets 3.0. Curves have no fallback, and a missing one is none.
void ReadFireSettings(AssetReader& r, WeaponFireSettings& s) {
    s.TargetBulletCount = r.Int("TargetBulletCount", s.TargetBulletCount, 0, kIntMax);
    s.EvaluateTimeValueByBullet = r.Curve("EvaluateTimeValueByBullet");
    s.EvaluateTimeDecreaseStartTime = r.Curve("EvaluateTimeDecreaseStartTime");
    s.EvaluateTimeDecreaseMultiplier = r.Curve("EvaluateTimeDecreaseMultiplier");
    s.PositionScalerTimeDecreaseMultiplier = r.Curve("PositionScalerTimeDecreaseMultiplier");
    s.RecoilCameraRotationScaleInTime = r.Curve("RecoilCameraRotationScaleInTime");
    s.CameraRotationScale = r.Number("CameraRotationScale", s.CameraRotationScale);
    s.RecoilCameraRotationX = r.Curve("RecoilCameraRotationX");
    s.RecoilCameraRotationY = r.Curve("RecoilCameraRotationY");
    s.RecoilCameraRotationZ = r.Curve("RecoilCameraRotationZ");
    // The text is the key used in the files, spelling included. Changing it here without changing
    // the files would leave the authored value unread.
    s.RecoilCameraRotatonLerpSpeed = r.Number("RecoilCameraRotatonLerpSpeed", s.RecoilCameraRotatonLerpSpeed);
    s.WeaponRotationPositionPivot = r.Vec3("WeaponRotationPositionPivot", s.WeaponRotationPositionPivot);
    s.WeaponRotationPositionPivotLerpSpeed =
        r.Number("WeaponRotationPositionPivotLerpSpeed", s.WeaponRotationPositionPivotLerpSpeed);
    s.RecoilWeaponRotationScaleInTime = r.Curve("RecoilWeaponRotationScaleInTime");
    s.WeaponRotationScale = r.Number("WeaponRotationScale", s.WeaponRotationScale);
    s.RecoilWeaponRotationX = r.Curve("RecoilWeaponRotationX");
    s.RecoilWeaponRotationY = r.Curve("RecoilWeaponRotationY");
    s.RecoilWeaponRotationZ = r.Curve("RecoilWeaponRotationZ");
    s.RecoilWeaponRotatonLerpSpeed = r.Number("RecoilWeaponRotatonLerpSpeed", s.RecoilWeaponRotatonLerpSpeed);
    s.SpreadMultiplier = r.Number("SpreadMultiplier", s.SpreadMultiplier);
    s.SpreadCurveWithBulletCount = r.Curve("SpreadCurveWithBulletCount");
    s.SpreadCurveWithPlayerSpeedStanding = r.Curve("SpreadCurveWithPlayerSpeedStanding");
    s.SpreadCurveWithPlayerSpeedCrouching = r.Curve("SpreadCurveWithPlayerSpeedCrouching");
    s.SpreadCurveWithPlayerSpeedInAir = r.Curve("SpreadCurveWithPlayerSpeedInAir");
    s.IsCameraFOVChangable = r.Bool("IsCameraFOVChangable", s.IsCameraFOVChangable);
    s.RecoilCameraFOV = r.Curve("RecoilCameraFOV");
    s.center = r.Vec2("center", s.center);
    s.size = r.Number("size", s.size);
    s.distance = r.Number("distance", s.distance);
    s.backgroundColor = r.Vec4("backgroundColor", s.backgroundColor);
}

// Follows the same fallback pattern as ReadFireSettings. Several keys differ only in word order,
// such as PositionBobbingPivotRotationOffset and RotationBobbingPivotPositionOffset; both are
// vectors, so a mix-up of key and field would compile without complaint.
void ReadViewSettings(AssetReader& r, WeaponViewSettings& s) {
    s.PositionBobbingPivotRotationOffset = r.Vec3("PositionBobbingPivotRotationOffset", s.PositionBobbingPivotRotationOffset);
    s.PositionBobbingPivotRotationOffsetLerpSpeed =
        r.Number("PositionBobbingPivotRotationOffsetLerpSpeed", s.PositionBobbingPivotRotationOffsetLerpSpeed);
    s.PositionCurveLerpSpeed = r.Number("PositionCurveLerpSpeed", s.PositionCurveLerpSpeed);
    s.BobbingCurveX = r.Curve("BobbingCurveX");
    s.BobbingCurveY = r.Curve("BobbingCurveY");
    s.BobbingCurveZ = r.Curve("BobbingCurveZ");
    s.RotationBobbingPivotPositionOffset = r.Vec3("RotationBobbingPivotPositionOffset", s.RotationBobbingPivotPositionOffset);
    s.RotationBobbingPivotPositionOffsetLerpSpeed =
        r.Number("RotationBobbingPivotPositionOffsetLerpSpeed", s.RotationBobbingPivotPositionOffsetLerpSpeed);
    s.RotationCurveLerpSpeed = r.Number("RotationCurveLerpSpeed", s.RotationCurveLerpSpeed);
    s.RotationCurveX = r.Curve("RotationCurveX");
    s.RotationCurveY = r.Curve("RotationCurveY");
    s.RotationCurveZ = r.Curve("RotationCurveZ");
    s.SpeedMultiplier = r.Number("SpeedMultiplier", s.SpeedMultiplier);
    s.StopBobbingLerpSpeed = r.Number("StopBobbingLerpSpeed", s.StopBobbingLerpSpeed);
    s.RotationMultiplier = r.Number("RotationMultiplier", s.RotationMultiplier);
    s.FallingPositionMultiplierYWithVelocity =
        r.Number("FallingPositionMultiplierYWithVelocity", s.FallingPositionMultiplierYWithVelocity);
    s.FallingPositionYLimit = r.Number("FallingPositionYLimit", s.FallingPositionYLimit);
    s.FallingPositionLerpSpeed = r.Number("FallingPositionLerpSpeed", s.FallingPositionLerpSpeed);
    s.FallingRotationMultiplierWithVelocity =
        r.Vec3("FallingRotationMultiplierWithVelocity", s.FallingRotationMultiplierWithVelocity);
    s.FallingRotationLimit = r.Vec3("FallingRotationLimit", s.FallingRotationLimit);
    s.FallingRotationLerpSpeed = r.Number("FallingRotationLerpSpeed", s.FallingRotationLerpSpeed);
    s.MovementBobbingMultiplierVelocity = r.Vec3("MovementBobbingMultiplierVelocity", s.MovementBobbingMultiplierVelocity);
    s.MovementBobbingMultiplierLimit = r.Vec3("MovementBobbingMultiplierLimit", s.MovementBobbingMultiplierLimit);
    s.MovementBobbingLerpSpeed = r.Number("MovementBobbingLerpSpeed", s.MovementBobbingLerpSpeed);
    // The idle members are independent of their moving counterparts: a file that sets only
    // BobbingCurveX leaves IdleBobbingCurveX without a curve.
    s.IdlePositionBobbingPivotRotationOffset =
        r.Vec3("IdlePositionBobbingPivotRotationOffset", s.IdlePositionBobbingPivotRotationOffset);
    s.IdlePositionBobbingPivotRotationOffsetLerpSpeed =
        r.Number("IdlePositionBobbingPivotRotationOffsetLerpSpeed", s.IdlePositionBobbingPivotRotationOffsetLerpSpeed);
    s.IdlePositionLoopCountPerSecond = r.Number("IdlePositionLoopCountPerSecond", s.IdlePositionLoopCountPerSecond);
    s.IdlePositionLerpSpeed = r.Number("IdlePositionLerpSpeed", s.IdlePositionLerpSpeed);
    s.IdleBobbingCurveX = r.Curve("IdleBobbingCurveX");
    s.IdleBobbingCurveY = r.Curve("IdleBobbingCurveY");
    s.IdleBobbingCurveZ = r.Curve("IdleBobbingCurveZ");
    s.IdleRotationMultiplier = r.Number("IdleRotationMultiplier", s.IdleRotationMultiplier);
    s.IdleRotationBobbingPivotPositionOffset =
        r.Vec3("IdleRotationBobbingPivotPositionOffset", s.IdleRotationBobbingPivotPositionOffset);
    s.IdleRotationBobbingPivotPositionOffsetLerpSpeed =
        r.Number("IdleRotationBobbingPivotPositionOffsetLerpSpeed", s.IdleRotationBobbingPivotPositionOffsetLerpSpeed);
    s.IdleRotationLoopCountPerSecond = r.Number("IdleRotationLoopCountPerSecond", s.IdleRotationLoopCountPerSecond);
    s.IdleRotationLerpSpeed = r.Number("IdleRotationLerpSpeed", s.IdleRotationLerpSpeed);
    s.IdleRotationCurveX = r.Curve("IdleRotationCurveX");
    s.IdleRotationCurveY = r.Curve("IdleRotationCurveY");
    s.IdleRotationCurveZ = r.Curve("IdleRotationCurveZ");
    s.SwayPivot = r.Vec3("SwayPivot", s.SwayPivot);
    s.SwayMultiplierZ = r.Number("SwayMultiplierZ", s.SwayMultiplierZ);
    s.SwayMultiplier = r.Number("SwayMultiplier", s.SwayMultiplier);
    s.SwayMaxLimit = r.Number("SwayMaxLimit", s.SwayMaxLimit);
    s.SwayResetSpeed = r.Number("SwayResetSpeed", s.SwayResetSpeed);
    s.SwayLerpSpeed = r.Number("SwayLerpSpeed", s.SwayLerpSpeed);
}

void ReadCameraShakeSettings(AssetReader& r, CameraShakeSettings& s) {
    // The two constants serve as the lowest and highest accepted number, so a kind of shake
    // numbered outside them needs these bounds widened.
    s.shakeType = r.Int("shakeType", s.shakeType, CameraShakeSettings::kShakeCameraMatrix,
                        CameraShakeSettings::kShakeLocalPosition);
    s.NumberOfShakes = r.Int("NumberOfShakes", s.NumberOfShakes, 0, kIntMax);
    s.ShakeAmount = r.Vec3("ShakeAmount", s.ShakeAmount);
    // This value goes through a getter and a setter, unlike the fields around it. The setter runs
    // even when the file leaves the member out, then with the value already held.
    s.SetRotationAmount(r.Vec3("RotationAmount", s.RotationAmount()));
    s.RotationXCurve = r.Curve("RotationXCurve");
    s.RotationYCurve = r.Curve("RotationYCurve");
    s.RotationZCurve = r.Curve("RotationZCurve");
    s.Distance = r.Number("Distance", s.Distance);
    s.Speed = r.Number("Speed", s.Speed);
    s.Decay = r.Number("Decay", s.Decay);
    s.UiShakeModifier = r.Number("UiShakeModifier", s.UiShakeModifier);
    s.MultiplyByTimeScale = r.Bool("MultiplyByTimeScale", s.MultiplyByTimeScale);
}

// The common path for all three kinds of tuning: look in the cache, parse, fill a default object,
// check, store. The key is the path exactly as written, so two spellings of one file would give
// two separate assets.
template <class T, class Read>
std::shared_ptr<T> LoadTuning(const engine::Assets& assets, std::map<std::string, std::shared_ptr<T>>& cache,
                              const std::string& path, Read read) {
    const auto cached = cache.find(path);
    // A hit does not go back to the file, so this loader keeps handing out the object it first
    // read.
    if (cached != cache.end()) return cached->second;
    const auto parsed = assets.ReadShared(path);  // kept parsed by the assets, not copied
    // Refers into parsed, which has to stay alive until the reader is finished.
    const nlohmann::json& json = *parsed;
    auto settings = std::make_shared<T>();
    AssetReader reader(json, path, kNotation);
    read(reader, *settings);
    reader.Finish();
    // Stored only after reading and Finish have succeeded. If either throws, the cache stays as it
    // was, and the next weapon naming this path tries again and gets the error under its own
    // member.
    cache.emplace(path, settings);
    return settings;
}

}  // namespace

WeaponRosterLoader::WeaponRosterLoader(const engine::Assets& assets) : m_assets(assets) {}

// Appends to both lists and leaves what they already hold. The order of the files matters when ids
// clash: if two files both have ID 3, the first one is kept and the second is left out together
// with its skins.
void WeaponRosterLoader::LoadRoster(const std::vector<std::string>& weaponFiles,
                                    std::vector<std::shared_ptr<WeaponData>>& weapons,
                                    std::vector<std::shared_ptr<WeaponSkinData>>& skins) {
    std::set<int32_t> ids;
    // Starts with the ids already in the list, so a clash with weapons from an earlier call is
    // found too.
    for (const std::shared_ptr<WeaponData>& weapon : weapons) ids.insert(weapon->ID());
    for (const std::string& file : weaponFiles) {
        try {
            LoadedWeapon loaded = LoadWeapon(file);
            // The id is claimed only after the whole file has been read, so a file that fails to
            // load does not block a later one with the same id.
            if (!ids.insert(loaded.Weapon->ID()).second) {
                throw engine::AssetError(file, "ID: " + std::to_string(loaded.Weapon->ID()) +
                                                   " is the id of an earlier weapon");
            }
            // Nothing from here on is expected to reject the weapon; both lists are touched only
            // after all checks, so no skin is added without its weapon.
            weapons.push_back(loaded.Weapon);
            skins.insert(skins.end(), loaded.Skins.begin(), loaded.Skins.end());
        } catch (const engine::AssetError& e) {
            // Only asset errors are handled this way; any other exception ends the loop and
            // reaches the caller, with the weapons added so far still in the lists.
            engine::LogError(std::string(e.what()) + " (the weapon is left out)");
        }
    }
}

WeaponRosterLoader::LoadedWeapon WeaponRosterLoader::LoadWeapon(const std::string& path) {
    // The temporary shared pointer lives until the full expression ends, which keeps the JSON
    // alive for the whole of ReadWeapon.
    return ReadWeapon(*m_assets.ReadShared(path), path);
}

// Works on JSON that is already parsed; file gives the reader its name for errors. It can still
// load tuning files and fill their caches, and those entries remain even if the weapon itself is
// rejected later.
WeaponRosterLoader::LoadedWeapon WeaponRosterLoader::ReadWeapon(const nlohmann::json& json, const std::string& file) {
    AssetReader r(json, file, kNotation);
    auto weapon = std::make_shared<WeaponData>();
    WeaponData& w = *weapon;
    // The accepted range is exactly that of uint8_t, so the cast keeps the value; an unchecked 256
    // would become 0, the id of another possible weapon.
    w._id = static_cast<uint8_t>(r.RequiredInt("ID", 0, 255));
    w.m_name = r.RequiredText("Name");
    // Type and slot are required, since the class defaults, Pistol and Primary, would otherwise be
    // taken silently for a forgotten member. The aim type may be left out and is then None.
    w._weaponType = r.RequiredEnum("WeaponType", kWeaponTypes);
    w._slotType = r.RequiredEnum("SlotType", kSlotTypes);
    w._aimType = r.Enum("AimType", w._aimType, kAimTypes);
    w._showInWeaponsWindow = r.Bool("ShowInWeaponsWindow", w._showInWeaponsWindow);
    w._aimFOV = r.Number("AimFOV", w._aimFOV);
    w._unlimitedAmmo = r.Bool("Unlimited", w._unlimitedAmmo);
    // Tuning is optional, but a reference that is given has to load: an asset error in the tuning
    // file rejects the weapon. Weapons naming the same path receive the same object, so a change
    // made through one is seen by the others.
    w._weaponViewSettings = Reference<WeaponViewSettings>(
        r, "WeaponViewSettings", [this](const std::string& path) { return LoadViewSettings(path); });
    w._weaponFireSettings = Reference<WeaponFireSettings>(
        r, "WeaponFireSettings", [this](const std::string& path) { return LoadFireSettings(path); });
    w._cameraShakeSettings = Reference<CameraShakeSettings>(
        r, "CameraShakeSettings", [this](const std::string& path) { return LoadCameraShakeSettings(path); });
    // Zero is allowed and is also the default; a negative price is refused.
    w._price = r.Int("Price", w._price, 0, kIntMax);
    w._loggerSprite = r.Text("LoggerSprite", w._loggerSprite);
    w._hasCrosshair = r.Bool("HasCrosshair", w._hasCrosshair);
    w._crosshairMovementSizeMultiplier =
        r.Number("CrosshairMovementSizeMultiplier", w._crosshairMovementSizeMultiplier);
    w._crosshairFireSize = r.Number("CrosshairFireSize", w._crosshairFireSize);
    w._autoScope = r.Bool("AutoScope", w._autoScope);
    w._overrideFireAnimationTime = r.Bool("OverrideFireAnimationTime", w._overrideFireAnimationTime);
    w._oneInstanceRule = r.Bool("OneInstanceRule", w._oneInstanceRule);
    w._ragdollForceMultiplier = r.Number("RagdollForceMultiplier", w._ragdollForceMultiplier);
    // Taken as plain text, without a check here that such a prefab exists. A third-person name
    // that yields no model shows up later, when TPWeaponViewManager::GetView tries to build it.
    w.m_fpsTemplate = r.Text("FPSTemplate", w.m_fpsTemplate);
    w.m_tpsTemplate = r.Text("TPSTemplate", w.m_tpsTemplate);

    LoadedWeapon loaded{weapon, {}};
    // Starts empty for each weapon, so indices must be unique within a weapon while two weapons
    // may both have a skin 1.
    std::set<int32_t> indices;
    // The list of readers is kept alive by the loop, which lets s refer to its elements. With no
    // skins the loop does nothing and the check after it rejects the weapon.
    for (AssetReader& s : r.Objects("Skins")) {
        auto skin = std::make_shared<WeaponSkinData>();
        WeaponSkinData& k = *skin;
        // The top is 254, one less than the type can hold, so no skin read here has index 255.
        k._id = static_cast<uint8_t>(s.RequiredInt("Index", 0, 254));
        // With indices 0, 1, 1 the third skin fails, and with it the whole weapon, not just that
        // skin.
        if (!indices.insert(k._id).second) s.Fail("Index", std::to_string(k._id) + " is the index of an earlier skin");
        k._displayName = s.RequiredText("DisplayName");
        k._isDefault = s.Bool("IsDefault", false);
        // The flag is only checked when set: index 2 marked as default fails, while index 0 may
        // leave the flag out and then keeps it false.
        if (k._isDefault && k._id != 0) s.Fail("IsDefault", "the default skin is the skin of index 0");
        // The link runs from skin to weapon; the definition holds no list of its skins, which
        // travel beside it in LoadedWeapon.
        k._weaponData = weapon;
        k._firstPersonMaterial = s.Text("FirstPersonMaterial", "");
        k._thirdPersonMaterial = s.Text("ThirdPersonMaterial", "");
        k._handMaterialRedTeam = s.Text("HandMaterialRedTeam", "");
        k._handMaterialBlueTeam = s.Text("HandMaterialBlueTeam", "");
        k._image = s.Text("SkinSprite", "");
        k._uiMaterial = s.Text("UIMaterial", "");
        // Left out, the category and the click action below keep the defaults of WeaponSkinData.
        k._skinCategory = s.Enum("SkinCategory", k._skinCategory, kSkinCategories);
        k.m_raritySettings = s.Text("RaritySettings", "");
        k._lockedClickAction = s.Enum("LockedClickAction", k._lockedClickAction, kLockedClickActions);
        // Each skin's reader is finished separately and before the skin is added; r.Finish below
        // belongs to the weapon's own object.
        s.Finish();
        loaded.Skins.push_back(skin);
    }
    // Others rely on this skin being there: TPWeaponViewManager::SkinOrDefault falls back to index
    // 0 when a requested skin is missing.
    if (!indices.contains(0)) r.Fail("Skins", "a weapon needs a skin of index 0, its default skin");
    // Has to stay after the last read from r, which is the one of Skins.
    r.Finish();
    return loaded;
}

std::shared_ptr<WeaponFireSettings> WeaponRosterLoader::LoadFireSettings(const std::string& path) {
    // This and the two methods below differ only in the cache and the read function they pass. A
    // new kind of tuning needs a cache, a read function and a method like these.
    return LoadTuning(m_assets, m_fireSettings, path, ReadFireSettings);
}

std::shared_ptr<WeaponViewSettings> WeaponRosterLoader::LoadViewSettings(const std::string& path) {
    return LoadTuning(m_assets, m_viewSettings, path, ReadViewSettings);
}

std::shared_ptr<CameraShakeSettings> WeaponRosterLoader::LoadCameraShakeSettings(const std::string& path) {
    return LoadTuning(m_assets, m_cameraShakeSettings, path, ReadCameraShakeSettings);
}
