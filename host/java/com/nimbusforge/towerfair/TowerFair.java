package com.nimbusforge.towerfair;

import com.nimbusforge.towerfair.desktop.HostLog;

/**
 * The game's activity: the native library's entry points and the static methods the native
 * side calls on the activity (the embedded web view).
 */
public final class TowerFair {
    private TowerFair() {}

    /** The initialisation entry: takes the command-line flags (window or headless, frame size,
     * writable directory, resource directory, automation script). */
    public static native void nativeInit(String[] flags);

    /**
     * Runs the engine's frame loop on the calling thread until the game quits; its exit code. It
     * opens the window at once, and launches the game when the host is ready.
     */
    public static native int nativeRun();

    /** The host's services are installed and its settings pushed: the game may launch. */
    public static native void nativeHostReady();

    /** Asks the frame loop to end (any thread). */
    public static native void nativeQuit();

    /**
     * The player asked to quit (the back key's "Yes"; any thread): the frame loop ends once the
     * game agrees. The game saves first; when that fails it asks the player again in its own
     * window, so nothing unsaved goes without a word.
     */
    public static native void nativeQuitAsked();

    /** The application goes to the background / comes back (any thread). */
    public static native void nativeOnPause();

    public static native void nativeOnResume();

    public static void displayWebView(int x, int y, int width, int height) {
        HostLog.line("web view: show at " + x + "," + y + " size " + width + "x" + height);
    }

    public static void updateURL(String url) {
        HostLog.line("web view: url " + url);
    }

    public static void removeWebView() {
        HostLog.line("web view: removed");
    }
}
