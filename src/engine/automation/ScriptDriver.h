#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

// Feeds a script to the running game, one line at a time:
//
//   wait SECONDS                    advance game time by whole stepped frames
//   tap X Y                         a touch down and up at a design point
//   drag X1 Y1 X2 Y2 SECONDS        a touch moved from one point to another over that time
//   key back                        the device's back key
//   background SECONDS              to the background, the wall clock jumps, back again
//   await SECONDS TEXT              frames at the real pace (as a player's would run) until
//                                   the game logs a line holding TEXT; a bad line when it has
//                                   not after SECONDS of real time (for answers from outside:
//                                   the host, a server)
//   screenshot FILE                 capture the current frame to a PNG file
//   dump FILE                       write the running scene's node tree to a file, one JSON
//                                   object a node: depth, class, name, shown, text, picture
//   quit                            end the run
//   # ...                           a comment; blank lines are ignored too
//
// Points are design coordinates with the origin at the bottom-left corner and y up. Every
// touch and key is followed by one stepped frame so that actions they start get going.
class ScriptDriver {
  public:
    // The game sets this: the wall clock moves on by `seconds` while the application is away.
    std::function<void(double seconds)> onWallClockJump;

    bool loadFile(const std::string& path);
    void loadString(const std::string& text);

    // Runs every remaining line; stops at `quit` or at the first bad line. 0 when the script
    // ran to its end or to `quit`, 1 for a bad line (logged with its number), 2 for a failed
    // screenshot or dump.
    int run();
    // Checks every line without running any: 0, or 1 for the first bad line (logged).
    int check();
    // Runs the next line; false when there is none left or the script ended.
    bool runLine();
    bool isFinished() const { return finished_ || next_ >= lines_.size(); }
    bool quitRequested() const { return quit_; }
    int result() const { return result_; }

    // The running scene's node tree as `dump` writes it: one JSON object a line (empty without
    // a scene). The browser's tests read it through the page.
    static std::string dumpRunningScene();

  private:
    // A longer wait or drag in one line would stall the run; `background` skips long times.
    static constexpr double kMaxSeconds = 3600;

    bool execute(const std::string& line, std::size_t number);

    std::vector<std::string> lines_;
    std::size_t next_ = 0;
    bool finished_ = false;
    bool quit_ = false;
    int result_ = 0;
    bool acting_ = true;
};

}  // namespace engine
