#pragma once
// The news window's authored look and the run's title news: the list last received, how many of
// its entries are unread, and the last read entry (its id is kept across runs in a preference).
#include "core/JsonHelper.h"
#include "core/Settings.h"
#include "platform/backend/TitleNewsItem.h"

#include <glm/vec4.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

class NewsSettings : public Settings<NewsSettings> {
public:
    static constexpr const char* kTypeName = "NewsSettings";

    // One language's text of a news entry.
    class LocalizeNews {
    public:
        LocalizeNews(std::string title, std::string body) : Title(std::move(title)), Body(std::move(body)) {}

        std::string Title;
        std::string Body;

        static auto JsonFields() {
            return JsonHelper::Fields(JsonHelper::Field("Title", &LocalizeNews::Title),
                                      JsonHelper::Field("Body", &LocalizeNews::Body));
        }

    private:
        friend class JsonHelper;
        LocalizeNews() = default;
    };

    // A news body that carries its title and text per language (keyed by language name).
    class LocalizeNewsData {
    public:
        LocalizeNewsData() = default;
        explicit LocalizeNewsData(std::map<std::string, LocalizeNews> localizedNews)
            : LocalizedNews(std::move(localizedNews)) {}

        std::map<std::string, LocalizeNews> LocalizedNews;

        static auto JsonFields() {
            return JsonHelper::Fields(JsonHelper::Field("LocalizedNews", &LocalizeNewsData::LocalizedNews));
        }
    };

    // The main menu's news button: while unread news exist, and otherwise.
    glm::vec4 NewsButtonAvaibleColor{0.0f, 0.0f, 1.0f, 1.0f};
    glm::vec4 NewsButtonNotAvaibleColor{1.0f, 1.0f, 1.0f, 1.0f};

    // Run time. The received list in its order; missing until the first result of the run.
    std::optional<std::vector<platform::backend::TitleNewsItem>> News;
    int32_t AvaibleNewsCount = 0;
    // Position of the last read entry in News.
    int32_t LastReadNewsIndex = 0;

    // The saved preference "LastReadNewsId"; empty when it was never saved. Setting it saves it.
    std::string LastReadNewsId() const;
    void SetLastReadNewsId(std::string value);

    // Seconds between two list items appearing.
    float AnimationDelayBetweenTemplate() const { return _animationDelayBetweenTemplate; }

    static auto JsonFields() {
        return JsonHelper::Fields(
            JsonHelper::Field("NewsButtonAvaibleColor", &NewsSettings::NewsButtonAvaibleColor),
            JsonHelper::Field("NewsButtonNotAvaibleColor", &NewsSettings::NewsButtonNotAvaibleColor),
            JsonHelper::Field("_animationDelayBetweenTemplate", &NewsSettings::_animationDelayBetweenTemplate));
    }

private:
    float _animationDelayBetweenTemplate = 0.5f;
};
