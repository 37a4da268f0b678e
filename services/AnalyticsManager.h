#pragma once
// The analytics manager: a persistent manager of the loading scene. So far it only keeps whether
// the hosted analytics service reported its dependencies available.
#include "core/SingletonComponent.h"

namespace Ruvelle::Analytics {

class AnalyticsManager : public SingletonComponent<AnalyticsManager> {
public:
    AnalyticsManager();
    ~AnalyticsManager() override;

    bool IsHostedAnalyticsInitialized() const { return m_isHostedAnalyticsInitialized; }
    // Stores the flag; when ready, also tells the hosted service the application's version.
    void SetHostedAnalyticsReady(bool isReady);

protected:
    void Awake() override;

private:
    bool m_isHostedAnalyticsInitialized = false;
};

}  // namespace Ruvelle::Analytics
