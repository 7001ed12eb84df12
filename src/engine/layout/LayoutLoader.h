#pragma once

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
    // The file a name resolves to, before the search paths.
    static std::string fileFor(const std::string& name);
};

}  // namespace engine
