#include "boot/LocalBackendSetup.h"

#include "backend/BackendLoginSettings.h"
#include "platform/engine/Assets.h"

platform::backend::LocalBackendOptions LocalBackendSetup::OptionsFor(const std::filesystem::path& dataDir,
                                                                     const engine::Assets& assets) {
    platform::backend::LocalBackendOptions options;
    options.DatabasePath = (dataDir / kDatabaseFile).string();
    const std::filesystem::path content = assets.Root() / "backend";
    options.CatalogFile = content / "catalog.json";
    options.NewAccountFile = content / "new_account.json";
    options.TitleDataFile = content / "title_data.json";
    options.NewsFile = content / "news.json";
    options.ScriptContentFolder = content;
    if (const auto login = BackendLoginSettings::Load(assets)) options.TitleId = login->TitleId;
    return options;
}
