#pragma once
// A sink of measurements: Populate takes what the service needs, Send delivers it.
namespace Ruvelle::Analytics {

class SingleMeasurement;

class IAnalyticsEventHandler {
public:
    virtual ~IAnalyticsEventHandler() = default;

    virtual void Populate(const SingleMeasurement& measurement) = 0;
    virtual void Send() = 0;
    // The tag naming the sink's class in the batch file.
    virtual const char* TypeTag() const = 0;
};

}  // namespace Ruvelle::Analytics
