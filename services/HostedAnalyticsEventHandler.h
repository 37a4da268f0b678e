#pragma once
// The hosted analytics sink: prepares one event (name and parameters) from a measurement; truth
// values have no parameter kind there and are left out.
#include "platform/services/IHostedAnalytics.h"
#include "services/IAnalyticsEventHandler.h"

#include <string>
#include <vector>

namespace Ruvelle::Analytics {

class HostedAnalyticsEventHandler final : public IAnalyticsEventHandler {
public:
    static constexpr const char* kTypeName = "Ruvelle.Analytics.HostedAnalyticsEventHandler";

    void Populate(const SingleMeasurement& measurement) override;
    void Send() override;
    const char* TypeTag() const override { return kTypeName; }

private:
    std::string m_name;
    std::vector<platform::services::AnalyticsParameter> m_parameters;
};

}  // namespace Ruvelle::Analytics
