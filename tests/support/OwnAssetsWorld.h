#pragma once
// A world whose assets folder is its own: empty, or a copy of the authored assets, so a test can
// write the asset a loader reads.
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/WorldFixture.h"

namespace torvex::test {

class OwnAssetsWorld : public WorldFixture {
protected:
    // Whether the folder starts as a copy of the authored assets rather than empty.
    virtual bool CopiesAuthoredAssets() const { return false; }

    engine::WorldConfig MakeConfig() override {
        engine::WorldConfig config = WorldFixture::MakeConfig();
        if (CopiesAuthoredAssets() && !m_copied) {
            std::filesystem::copy(TORVEX_ASSETS_DIR, m_assets.Path(), std::filesystem::copy_options::recursive);
            m_copied = true;
        }
        config.assetsDir = m_assets.Path();
        return config;
    }
    // Replaces the asset at relativePath with text, making its folders as needed.
    void WriteAsset(const std::string& relativePath, const std::string& text) {
        const std::filesystem::path path = m_assets.Path() / relativePath;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::trunc) << text;
    }
    // What load throws, "" when it returns.
    template <class Load>
    static std::string ErrorOf(Load&& load) {
        try {
            load();
        } catch (const std::exception& e) {
            return e.what();
        }
        return "";
    }

private:
    TempFolder m_assets{"torvex-assets"};
    bool m_copied = false;
};

}  // namespace torvex::test
