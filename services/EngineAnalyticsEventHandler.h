#pragma once
// The engine analytics sink: keeps the measurement and sends it as the engine's level start,
// complete or quit event when its name says so, else as a custom event.
#include "services/IAnalyticsEventHandler.h"
#include "services/SingleMeasurement.h"

#include <string>
#include <utility>
#include <vector>

class EngineAnalyticsEventHandler final : public Ruvelle::Analytics::IAnalyticsEventHandler {
public:
    static constexpr const char* kTypeName = "EngineAnalyticsEventHandler";

    void Populate(const Ruvelle::Analytics::SingleMeasurement& measurement) override;
    void Send() override;
    const char* TypeTag() const override { return kTypeName; }

private:
    // The measurement's name and fields (not its sinks, which hold this one).
    std::string m_name;
    std::vector<std::pair<std::string, Ruvelle::Analytics::SingleMeasurement::Value>> m_fields;
};
