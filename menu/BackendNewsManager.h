#pragma once
// Fetches the title news for the main menu and works out how many of them are unread.
#include "platform/backend/BackendError.h"
#include "platform/backend/TitleNewsItem.h"

#include <vector>

class BackendNewsManager {
public:
    BackendNewsManager() = delete;

    // Asks the backend for its default number of newest entries; the answer arrives in a later frame.
    static void RequestTitleNews();

    // Keeps the list in NewsSettings, counts the entries before the last read one (all of them
    // when nothing was read yet) and announces it with EventNewsResult.
    static void OnResultTitleNews(const std::vector<platform::backend::TitleNewsItem>& result);
    // A failed request is only logged: the news stay as they were.
    static void OnErrorTitleNews(const platform::backend::BackendError& error);
};
