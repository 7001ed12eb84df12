/*
 * Puts the resource folders on the file search path and loads the main layout once, for the views
 * to share through one lazily made instance.
 */
#include "views/ResourceManager.h"

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/scene/Node.h"

ResourceManager* ResourceManager::getInstance() {
    static auto* instance = new ResourceManager();
    return instance;
}

ResourceManager::~ResourceManager() {
    if (mainLayout != nullptr) {
        mainLayout->release();
    }
}

std::vector<std::string> ResourceManager::searchPaths() {
    return {kImagesPath, kLayoutsPath, ""};
}

void ResourceManager::useSearchPaths() {
    engine::FileUtils::getInstance()->setSearchPaths(searchPaths());
}

int ResourceManager::init() {
    useSearchPaths();
    if (mainLayout != nullptr) {
        return 0;
    }
    // A missing file is only logged: mainLayout stays null and the result is still 0, so callers
    // test the pointer. A later init() looks again.
    if (!engine::FileUtils::getInstance()->isFileExist(
            engine::LayoutLoader::fileFor(kMainLayout))) {
        engine::log("ResourceManager: %s is missing", kMainLayout);
        return 0;
    }
    mainLayout = engine::LayoutLoader::createNode(kMainLayout);
    // Paired with the release() in the destructor.
    mainLayout->retain();
    return 0;
}
