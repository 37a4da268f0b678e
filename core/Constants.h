/*
 * Names the keys under which the player's options are stored. The string is what identifies a
 * saved value, so a constant can be renamed freely, while changing its text leaves values saved
 * under the old key unread.
 */
#pragma once
// Saved-preference keys of the player's options.

class Constants {
public:
    static constexpr const char* PREFS_PLAYER_NAME = "PlayerName";  // not used
    static constexpr const char* PREFS_LAST_LOGIN = "LastLogin";
    static constexpr const char* PREFS_SELECTED_LANGUAGE = "SelectedLanguages";
    static constexpr const char* PREFS_QUALITY = "Quality";
    // The key text differs from the constant's name; keep it as it is.
    static constexpr const char* PREFS_LOOK_SENSITIVITY = "MouseSensitivity";
    static constexpr const char* PREFS_MENUMUSIC_VOLUME = "MenuMusicVolume";
    static constexpr const char* PREFS_AUTOQUALITY = "AutoQuality";
    static constexpr const char* SOUND_VOLUME = "SoundVolume";
    static constexpr const char* TARGET_FRAMERATE = "TargetFrameRate";
    static constexpr const char* PREFS_USE_DYNAMIC_PAD = "UseDynamicPad";
    static constexpr const char* PREFS_USE_SECOND_FIRE_BUTTON = "UseSecondFireButton";
    static constexpr const char* PREFS_USE_SECOND_HAPTICFEEDBACK_ENABLE = "HapticFeedbackEnable";
};
