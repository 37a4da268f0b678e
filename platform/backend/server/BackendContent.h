#pragma once
// The backend's authored content: the catalog, the new-account provisioning (with the currency
// rules), the title data and the news. Each file is read and checked on first use and kept; a file
// that is missing or malformed is logged with its path and problem, answered as an error, and read
// again on the next request. Not thread-safe: the server's lock guards it.
#include "platform/backend/BackendResult.h"
#include "platform/backend/CatalogItem.h"
#include "platform/backend/StatisticValue.h"
#include "platform/backend/TitleNewsItem.h"
#include "platform/backend/server/LocalBackendOptions.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::backend {

class BackendContent {
public:
    struct CurrencyRule {
        std::string Code;
        int32_t Initial = 0;
        int32_t RechargeMax = 0;      // 0: the currency does not recharge
        int32_t RechargeSeconds = 0;  // time per unit while below RechargeMax
        bool Recharges() const { return RechargeMax > 0; }
    };
    struct StartingItem {
        std::string ItemId;
        std::string ItemClass;
        std::map<std::string, std::string> CustomData;
        std::optional<int32_t> RemainingUses;
    };
    struct NewAccount {
        std::string CatalogVersion;
        std::vector<CurrencyRule> Currencies;  // every currency the backend knows
        std::vector<StartingItem> Inventory;
        std::vector<StatisticValue> Statistics;
        const CurrencyRule* FindCurrency(const std::string& code) const;
    };
    struct Catalog {
        std::string CatalogVersion;
        std::vector<CatalogItem> Items;
    };

    explicit BackendContent(const LocalBackendOptions& options);

    BackendResult<std::shared_ptr<const Catalog>> GetCatalog();
    BackendResult<std::shared_ptr<const NewAccount>> GetNewAccount();
    BackendResult<std::shared_ptr<const std::map<std::string, std::string>>> GetTitleData();
    // Newest first.
    BackendResult<std::shared_ptr<const std::vector<TitleNewsItem>>> GetNews();

private:
    template <class T, class Parse>
    BackendResult<std::shared_ptr<const T>> Load(std::shared_ptr<const T>& cache, const std::filesystem::path& path,
                                                 const char* what, Parse parse);

    LocalBackendOptions m_options;
    std::shared_ptr<const Catalog> m_catalog;
    std::shared_ptr<const NewAccount> m_newAccount;
    std::shared_ptr<const std::map<std::string, std::string>> m_titleData;
    std::shared_ptr<const std::vector<TitleNewsItem>> m_news;
};

}  // namespace platform::backend
