#pragma once

#include <functional>
#include <string>

namespace engine {

class Node;
class Timeline;

// Builds node trees from our layout files (docs/formats/layout.md). A name such as "X.csb" or
// "X" loads "X.layout.json" through the search paths. A missing or malformed file gives a log
// line and an empty node; parts of a file that are wrong are logged and skipped.
class LayoutLoader {
  public:
    // A new tree, autoreleased; never null.
    static Node* createNode(const std::string& name);
    // The layout's timeline, to run on the tree's root; an empty timeline when the file has none.
    static Timeline* createTimeline(const std::string& name);
    // Builds from JSON text directly (tests, tools). `source` names it in log lines.
    static Node* createNodeFromString(const std::string& json, const std::string& source);
    static Timeline* createTimelineFromString(const std::string& json, const std::string& source);
    // For a tree nothing can do without: null, and what is wrong in `problem`, when the file
    // cannot be read, is no layout, or is nested deeper than the builder goes (so part of it
    // would be left out). Otherwise as createNode.
    static Node* createWholeNode(const std::string& name, std::string* problem);
    static Node* createWholeNodeFromString(const std::string& json, const std::string& source,
                                           std::string* problem);
    // The file a name resolves to, before the search paths.
    static std::string fileFor(const std::string& name);
    // Words of the texts and button titles pass through `filter` as trees are built (the game
    // puts them into the player's language); none by default, and an empty one removes it.
    using TextFilter = std::function<std::string(const std::string&)>;
    static void setTextFilter(TextFilter filter);
};

}  // namespace engine
