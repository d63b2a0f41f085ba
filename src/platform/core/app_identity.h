#pragma once
// Who the running application is, for the few places of the engine that name it: its data
// folder, its assets, the store it was built for, its maker's page and the house ad's card. The
// application sets it once, before it starts the engine; the engine knows no application.
#include <filesystem>
#include <string>

namespace engine {

struct AppIdentity {
    // Short name: the data folder's name and the house ad's line.
    std::string name = "app";
    std::string publisher;
    std::string website;
    // The store the build targets ("GOOGLE_PLAY", "AMAZON").
    std::string store;
    // Web host that opens the store's market:// links.
    std::string storeWebHost;
    // Prefix of the environment variables that tune the engine for tests and devices
    // (PREFIXSYSFS, PREFIXIIO_DEVICE).
    std::string variablePrefix;
    // Where the assets are looked for: the environment variable that names the folder when set;
    // the folder relative to the executable's that an install puts them in; the folder the
    // build installs them in; the build tree's staged copy, used only by an executable inside
    // buildDir.
    std::string assetsVariable;
    std::filesystem::path assetsBesideExecutable;
    std::filesystem::path assetsInstalled;
    std::filesystem::path buildDir;
    std::filesystem::path buildAssets;
};

const AppIdentity& appIdentity();
void setAppIdentity(AppIdentity identity);

}  // namespace engine
