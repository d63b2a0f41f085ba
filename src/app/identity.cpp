/*
 * Gathers the build's constants and a few literals, such as the variable prefix, into the record
 * that main hands to the engine before anything else.
 */
#include "app/identity.h"

#include "zembra/config.h"

engine::AppIdentity GameIdentity() {
    // C++ wants these named fields in the order AppIdentity declares them.
    return {.name = "zembra",
            .publisher = config::kPublisher,
            .website = config::kWebsite,
            .store = config::kStore,
            .storeWebHost = config::kStoreWebHost,
            .variablePrefix = "ZEMBRA_",
            .assetsVariable = "ZEMBRA_ASSETS",
            .assetsBesideExecutable = config::kAssetsBesideExecutable,
            .assetsInstalled = config::kAssetsInstalled,
            .buildDir = config::kBuildDir,
            .buildAssets = config::kBuildAssets};
}
