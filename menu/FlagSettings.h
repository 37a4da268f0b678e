#pragma once
// The country flags: a picture per listed country code, and the picture of the codes not listed.
#include <string>
#include <vector>

#include "backend/CountryCode.h"
#include "core/JsonHelper.h"
#include "core/Settings.h"

class FlagSettings : public Settings<FlagSettings> {
public:
    static constexpr const char* kTypeName = "FlagSettings";

    struct CountryFlag {
        static constexpr const char* kTypeName = "CountryFlag";
        PlayerService::Data::CountryCode Code = PlayerService::Data::CountryCode::TR;
        std::string Flag;
        static auto JsonFields() {
            return JsonHelper::Fields(JsonHelper::Field("Code", &CountryFlag::Code), JsonHelper::Field("Flag", &CountryFlag::Flag));
        }
    };

    std::vector<CountryFlag> CountryFlags;
    std::string DefaultFlag = "Flags/Default";

    // The first listed picture of the code; the default one when the code is not listed.
    const std::string& GetCountryFlag(PlayerService::Data::CountryCode code) const {
        for (const CountryFlag& entry : CountryFlags)
            if (entry.Code == code) return entry.Flag;
        return DefaultFlag;
    }

    static auto JsonFields() {
        return JsonHelper::Fields(JsonHelper::Field("CountryFlags", &FlagSettings::CountryFlags),
                                  JsonHelper::Field("DefaultFlag", &FlagSettings::DefaultFlag));
    }
};
