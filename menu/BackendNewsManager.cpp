/*
 * Requests the title news and turns the reply into an unread count. RequestTitleNews only starts
 * the request; one of the two callbacks finishes it later. On success the list and the count go
 * into NewsSettings before the event is sent, so listeners find the new values there.
 */
#include "menu/BackendNewsManager.h"

#include "core/EventManager.h"
#include "core/events/EventNewsResult.h"
#include "menu/NewsSettings.h"
#include "platform/backend/IBackendClient.h"
#include "platform/engine/Log.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

void BackendNewsManager::RequestTitleNews() {
    engine::Log("News requested");
    platform::backend::IBackendClient* client = platform::backend::IBackendClient::Current();
    if (!client) {
        engine::LogError("BackendNewsManager: no backend client to ask for the title news");
        return;
    }
    client->GetTitleNews(std::nullopt, &BackendNewsManager::OnResultTitleNews, &BackendNewsManager::OnErrorTitleNews);
}

void BackendNewsManager::OnResultTitleNews(const std::vector<platform::backend::TitleNewsItem>& result) {
    // The settings may not be loaded when the reply arrives, so this is checked before Instance is
    // used.
    if (!NewsSettings::IsLoaded()) {
        engine::LogError("BackendNewsManager: NewsSettings is not loaded; the title news are dropped");
        return;
    }
    NewsSettings& settings = NewsSettings::Instance();
    const std::string id = settings.LastReadNewsId();
    for (size_t i = 0; i < result.size(); ++i) {
        // The position equals the number of entries before it: a last read entry at index 2 means
        // 2 unread ones.
        if (result[i].NewsId == id) settings.LastReadNewsIndex = static_cast<int32_t>(i);
    }
    if (id.empty()) settings.LastReadNewsIndex = static_cast<int32_t>(result.size());
    settings.News = result;
    settings.AvaibleNewsCount = settings.LastReadNewsIndex;
    EventManager::Send(EventNewsResult::Create());
}

void BackendNewsManager::OnErrorTitleNews(const platform::backend::BackendError& error) { engine::LogError(error.Report()); }
