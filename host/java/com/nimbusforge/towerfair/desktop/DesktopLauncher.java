package com.nimbusforge.towerfair.desktop;

import com.nimbusforge.component.common.AndroidPlatformInfo;
import com.nimbusforge.component.marketchannel.MarketChannelJniIniter;
import com.nimbusforge.towerfair.TowerFair;
import java.io.File;
import java.util.Map;

/**
 * Starts the game on a desktop: loads the native library, pushes the market channel's settings
 * and the platform facts, calls the initialisation entry, then runs the engine's frame loop on
 * a main thread of its own until the game quits.
 *
 * Flags read here: --host-settings FILE, --library FILE (the native library; else
 * "bazaarium" from java.library.path), --writable-dir DIR (alias --writable; the host's log goes
 * there), --help. Every flag is passed on to the native side as well, which reads the same
 * spelling (--window | --headless, --frame-size WxH, --writable-dir DIR, --resources DIR,
 * --script FILE, --frames N, and the game's own). A flag given twice takes its last value, as
 * on the native side. With --help the native side prints every flag and the game does not start.
 */
public final class DesktopLauncher {
    private DesktopLauncher() {}

    /** The running game: its main thread and the host's services. */
    public static final class Game {
        public final Thread mainThread;
        public final DesktopServices services;
        public final HostSettings settings;
        private volatile int exitCode = -1;

        Game(Thread mainThread, DesktopServices services, HostSettings settings) {
            this.mainThread = mainThread;
            this.services = services;
            this.settings = settings;
        }

        public int waitForExit() throws InterruptedException {
            mainThread.join();
            services.shutdown();
            return exitCode;
        }
    }

    public static void main(String[] args) throws InterruptedException {
        Game game = start(args, null);
        System.exit(game.waitForExit());
    }

    /** The value of the last of {@code names} given, or null. */
    public static String flag(String[] args, String... names) {
        String value = null;
        for (int i = 0; i + 1 < args.length; i++) {
            for (String name : names) {
                if (args[i].equals(name)) {
                    value = args[++i];
                    break;
                }
            }
        }
        return value;
    }

    static boolean has(String[] args, String... names) {
        for (String arg : args) {
            for (String name : names) {
                if (arg.equals(name)) {
                    return true;
                }
            }
        }
        return false;
    }

    /** The writable directory as the native side computes it. */
    public static String writableDirectory(String[] args) {
        String dir = flag(args, "--writable-dir", "--writable");
        if (dir == null || dir.isEmpty()) {
            dir = System.getenv("BAZAARIUM_WRITABLE_PATH");
        }
        if (dir == null || dir.isEmpty()) {
            String xdg = System.getenv("XDG_DATA_HOME");
            dir = (xdg != null && !xdg.isEmpty() ? xdg : System.getProperty("user.home") + "/.local/share")
                    + "/bazaarium";
        }
        new File(dir).mkdirs();
        return dir.endsWith("/") ? dir : dir + "/";
    }

    /**
     * Starts the game and returns at once. {@code settings} overrides the settings file when
     * given (tests).
     */
    /** The window a desktop game opens without --frame-size: a phone's 3:5 screen. */
    public static final int WINDOW_WIDTH = 576;
    public static final int WINDOW_HEIGHT = 960;

    /**
     * The flags with a window size added when none is given: 576 x 960, so that the 480-point
     * design area is 800 points high, scaled down to fit a smaller screen.
     */
    public static String[] withWindowSize(String[] args) {
        if (has(args, "--headless", "--help", "-h", "--frame-size", "--size")) {
            return args;
        }
        double scale = 1;
        try {
            if (!java.awt.GraphicsEnvironment.isHeadless()) {
                java.awt.Rectangle screen = java.awt.GraphicsEnvironment.getLocalGraphicsEnvironment()
                        .getMaximumWindowBounds();
                scale = Math.min(1, Math.min(screen.width / (double) WINDOW_WIDTH,
                        screen.height * 0.95 / WINDOW_HEIGHT));
            }
        } catch (RuntimeException | Error e) {
            scale = 1;
        }
        int height = (int) Math.round(WINDOW_HEIGHT * scale);
        int width = height * 3 / 5;
        String[] sized = java.util.Arrays.copyOf(args, args.length + 2);
        sized[args.length] = "--frame-size";
        sized[args.length + 1] = width + "x" + height;
        return sized;
    }

    /**
     * Loads the native library; one line naming what is wrong, and exit status 2, when it is
     * missing or cannot be loaded.
     */
    static void loadLibrary(String library) {
        try {
            if (library != null) {
                File file = new File(library);
                if (!file.isFile()) {
                    refuse("--library " + library + ": no such file");
                }
                System.load(file.getAbsolutePath());
            } else {
                System.loadLibrary("bazaarium");
            }
        } catch (UnsatisfiedLinkError e) {
            refuse("the native library cannot be loaded: " + e.getMessage());
        }
    }

    private static void refuse(String line) {
        System.err.println("bazaarium: " + line);
        System.err.flush();
        System.exit(2);
    }

    public static Game start(String[] args, HostSettings settings) {
        if (!has(args, "--help", "-h")) {
            HostLog.open(writableDirectory(args) + "host.log");
        }
        if (settings == null) {
            settings = HostSettings.load(flag(args, "--host-settings"));
        }
        loadLibrary(flag(args, "--library"));

        DesktopServices services = new DesktopServices(settings);
        services.install();
        MarketChannelJniIniter.setupAll(settings.market());
        for (Map.Entry<String, String> fact : settings.platform().entrySet()) {
            AndroidPlatformInfo.setInfo(fact.getKey(), fact.getValue());
        }
        TowerFair.nativeInit(withWindowSize(args));

        final Game[] holder = new Game[1];
        Thread mainThread = new Thread(() -> {
            int code = TowerFair.nativeRun();
            holder[0].exitCode = code;
        }, "GLThread");
        holder[0] = new Game(mainThread, services, settings);
        mainThread.start();
        return holder[0];
    }
}
