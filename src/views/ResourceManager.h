#pragma once

#include <string>
#include <vector>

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

    static ResourceManager* getInstance();

    // Sets the search paths and loads the main layout (kept, retained). Always 0.
    int init();
    // Sets the search paths alone: enough for the splash, which comes before the layout.
    void useSearchPaths();

    // The search paths init() installs: the pictures' folder, the layouts' folder, and the
    // resource tree itself for everything named from its top ("configures/...", "items/...").
    static std::vector<std::string> searchPaths();

    engine::Node* mainLayout = nullptr;

  private:
    ResourceManager() = default;
    ~ResourceManager();
};
