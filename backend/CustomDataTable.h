#pragma once
// The custom-data tables that backend items carry: catalog custom data parsed from its JSON text
// (values of any JSON kind), and inventory custom data (texts).
#include <map>
#include <string>

#include <nlohmann/json.hpp>

namespace PlayerService::Data {

using CustomDataTable = std::map<std::string, nlohmann::json>;
using CustomDataTexts = std::map<std::string, std::string>;

}  // namespace PlayerService::Data
