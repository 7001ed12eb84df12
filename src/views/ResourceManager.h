#pragma once

#include <array>
#include <string>
#include <vector>
#include "engine/base/RefPtr.h"

namespace engine {
class Node;
}

// Owns the shared main layout, loaded once, from which the main screen's views take their
// widgets by name.
class ResourceManager {
  public:
    static constexpr const char* kMainLayout = "MainScene.csb";
    static constexpr const char* kImagesPath = "images";
    static constexpr const char* kLayoutsPath = "layouts";
    // The pictures made once per language, one name a line (written by the art build).
    static constexpr const char* kWordPictures = "lang/pictures.txt";

    static ResourceManager* getInstance();

    // Sets the search paths and loads the main layout (kept, retained): 0, or 1 when it is
    // missing, broken or nested too deeply to be whole (mainLayoutProblem() says which).
    int init();
    const std::string& mainLayoutProblem() const { return mainLayoutProblem_; }
    // Whether the resource tree has no main layout at all (rather than a broken one).
    bool mainLayoutMissing() const { return mainLayoutMissing_; }
    // Sets the search paths alone: enough for the splash, which comes before the layout.
    void useSearchPaths();

    // The search paths init() installs: the chosen language's own pictures ("lang/CODE", made
    // for the pictures that carry words) for any language but English, the pictures' folder,
    // the layouts' folder, and the resource tree itself for everything named from its top
    // ("configures/...", "items/...").
    static std::vector<std::string> searchPaths();

    // Shows the game in `code` from now on: the text table's words, the language's pictures and
    // font, the main layout read again (when it was loaded) in the new words. Pictures with
    // words already in the texture cache are dropped. False when the table has no such
    // language (nothing changes).
    bool useLanguage(const std::string& code);
    // The language a start shows: the device setting (kLanguageSetting) when it names a
    // language of the table, else the system's (`systemName`, or the locale when empty).
    static std::string startLanguage(const std::string& systemName);
    static constexpr const char* kLanguageSetting = "language";

    // The text sizes the player may choose, in percent, and the device setting that keeps the
    // choice. useTextSize sets every label's words at that size from now on (the main layout
    // read again); false for a size not in the list.
    static constexpr std::array<int, 3> kTextSizes = {100, 125, 150};
    static constexpr const char* kTextSizeSetting = "text_size";
    bool useTextSize(int percent);
    static int startTextSize();

    engine::RefPtr<engine::Node> mainLayout;

  private:
    ResourceManager() = default;
    void reloadMainLayout();
    std::string mainLayoutProblem_;
    bool mainLayoutMissing_ = false;
    ~ResourceManager();
};
