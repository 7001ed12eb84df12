/*
 * Prepares the resources the views draw on: search paths, language, text size and the shared main
 * layout. The paths depend on the current language, so they are set again on each language change
 * and before the layout is first loaded. A change of language or text size reads the layout again,
 * but only if init() has already loaded it. The two start functions turn stored settings into
 * values that are known to be on offer.
 */
#include "views/ResourceManager.h"

#include "core/Texts.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/UserDefault.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/renderer/Texture.h"
#include "engine/scene/Node.h"
#include "engine/text/Label.h"

ResourceManager* ResourceManager::getInstance() {
    // Created on the first call and never deleted, so static destruction at exit does not release
    // the layout.
    static auto* instance = new ResourceManager();
    return instance;
}

ResourceManager::~ResourceManager() = default;

std::vector<std::string> ResourceManager::searchPaths() {
    std::vector<std::string> paths;
    // The table's first language has no folder of its own. For a language coded "de" the list is
    // lang/de, images, layouts and the tree's top.
    if (texts::language() != texts::languages().front()) {
        paths.push_back("lang/" + texts::language());
    }
    paths.insert(paths.end(), {kImagesPath, kLayoutsPath, ""});
    return paths;
}

std::string ResourceManager::startLanguage(const std::string& systemName) {
    const std::string chosen =
        engine::UserDefault::getInstance()->getStringForKey(kLanguageSetting, "");
    // A stored code that the table does not have is passed over, and the system's language
    // decides.
    for (const std::string& code : texts::languages()) {
        if (code == chosen) {
            return code;
        }
    }
    return systemName.empty() ? texts::systemLanguage() : texts::matchLanguage(systemName);
}

bool ResourceManager::useTextSize(int percent) {
    bool known = false;
    for (int size : kTextSizes) {
        known = known || size == percent;
    }
    if (!known) {
        return false;
    }
    // 125 percent becomes a scale of 1.25.
    engine::FontLibrary::getInstance()->setTextScale(static_cast<float>(percent) / 100.0f);
    reloadMainLayout();
    return true;
}

int ResourceManager::startTextSize() {
    const int chosen =
        engine::UserDefault::getInstance()->getIntegerForKey(kTextSizeSetting, kTextSizes[0]);
    // A stored size that is not on offer, such as 110, gives the first of the list, 100.
    for (int size : kTextSizes) {
        if (size == chosen) {
            return size;
        }
    }
    return kTextSizes[0];
}

void ResourceManager::reloadMainLayout() {
    if (mainLayout != nullptr) {
        mainLayout = engine::LayoutLoader::createNode(kMainLayout);
    }
}

bool ResourceManager::useLanguage(const std::string& code) {
    // Must come first: searchPaths() and the text filter both go by the table's current language.
    if (!texts::setLanguage(code)) {
        return false;
    }
    engine::LayoutLoader::setTextFilter([](const std::string& text) { return texts::tr(text); });
    // The new paths have to be in place before the font and the picture list are looked up below.
    useSearchPaths();
    auto* files = engine::FileUtils::getInstance();
    const std::string font = texts::languageFont(code);
    engine::FontLibrary::getInstance()->setFallbackFile(
        font.empty() ? "" : files->fullPathForFilename(font));
    // Pictures with words were made once per language; the cache holds them by name.
    const std::string listPath = files->fullPathForFilename(kWordPictures);
    const std::string list = listPath.empty() ? "" : files->getStringFromFile(listPath);
    std::size_t start = 0;
    // One key per line, with empty lines skipped and no newline needed at the end. For "a.png", an
    // empty line and "b.png" the spans are 0 to 5, 6 to 6 (skipped) and 7 to 12.
    while (start < list.size()) {
        std::size_t end = list.find('\n', start);
        if (end == std::string::npos) {
            end = list.size();
        }
        if (end > start) {
            engine::TextureCache::getInstance()->removeTextureForKey(
                list.substr(start, end - start));
        }
        start = end + 1;
    }
    reloadMainLayout();
    return true;
}

void ResourceManager::useSearchPaths() {
    engine::FileUtils::getInstance()->setSearchPaths(searchPaths());
}

int ResourceManager::init() {
    useSearchPaths();
    // A second call renews the paths but keeps the layout already loaded.
    if (mainLayout != nullptr) {
        return 0;
    }
    const std::string file = engine::LayoutLoader::fileFor(kMainLayout);
    std::string why = "it is missing";
    mainLayoutMissing_ = !engine::FileUtils::getInstance()->isFileExist(file);
    // A missing file never reaches the loader, so the preset reason stands; otherwise the loader
    // can put its own reason in why.
    engine::Node* layout =
        mainLayoutMissing_ ? nullptr : engine::LayoutLoader::createWholeNode(kMainLayout, &why);
    if (layout == nullptr) {
        mainLayoutProblem_ = file + ": " + why;
        engine::log("ResourceManager: the main layout cannot be used: %s",
                    mainLayoutProblem_.c_str());
        return 1;
    }
    mainLayout = layout;
    mainLayoutProblem_.clear();
    return 0;
}
