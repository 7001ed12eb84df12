package com.nimbusforge.towerfair.desktop;

import com.nimbusforge.component.common.AndroidPlatformInfo;
import com.nimbusforge.component.jni.NativeInvoker;
import com.nimbusforge.component.marketchannel.MarketChannelJniIniter;
import com.nimbusforge.towerfair.TowerFair;
import java.io.File;
import java.nio.file.Paths;
import java.util.Map;

/**
 * Starts the game on a desktop: loads the native library and starts the engine's frame loop on
 * a main thread of its own, which opens the window at once; meanwhile installs the host's
 * services and pushes the market channel's settings and the platform facts, then lets the game
 * launch. The frame loop runs until the game quits.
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
        private final FrameLoop loop;

        Game(Thread mainThread, FrameLoop loop, DesktopServices services, HostSettings settings) {
            this.mainThread = mainThread;
            this.loop = loop;
            this.services = services;
            this.settings = settings;
        }

        public int waitForExit() throws InterruptedException {
            mainThread.join();
            services.shutdown();
            return loop.exitCode;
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

    /**
     * Starts the game and returns once the host's services are installed; the game then runs on
     * its own main thread. {@code settings} overrides the settings file when given (tests).
     *
     * The native side comes first: the library is loaded and its main thread started before
     * anything else, so that it opens the window while this thread reads the settings and
     * installs the services. The game itself launches when the host says it is ready
     * ({@code nativeHostReady}), so every service answers from the first request on.
     */
    public static Game start(String[] args, HostSettings settings) {
        // Taken from the directory the game was started in, like the game's own paths (the
        // native start-up may change the working directory).
        String settingsFile = flag(args, "--host-settings");
        if (settingsFile != null && !settingsFile.isEmpty()) {
            settingsFile = Paths.get(settingsFile).toAbsolutePath().toString();
        }
        loadLibrary(flag(args, "--library"));
        TowerFair.nativeInit(args);
        FrameLoop loop = new FrameLoop();
        Thread mainThread = new Thread(loop, "GLThread");
        mainThread.start();

        if (!has(args, "--help", "-h")) {
            HostLog.open(writableDirectory(args) + "host.log");
        }
        if (settings == null) {
            settings = HostSettings.load(settingsFile);
        }
        DesktopServices services = new DesktopServices(settings,
                has(args, "--help", "-h") ? null : Paths.get(writableDirectory(args), SandboxStore.FOLDER));
        services.install();
        MarketChannelJniIniter.setupAll(settings.market());
        for (Map.Entry<String, String> fact : settings.platform().entrySet()) {
            AndroidPlatformInfo.setInfo(fact.getKey(), fact.getValue());
        }
        TowerFair.nativeHostReady();
        Runtime.getRuntime().addShutdownHook(new Thread(new EndOnExit(mainThread), "end-frame-loop"));
        // The bridge's JSON reader and writer are loaded here, beside the game's launch, rather
        // than on the game's thread at its first request.
        Json.parseObject(NativeInvoker.format("hostReady", 0, NativeInvoker.data("ready", "true"), 0));
        return new Game(mainThread, loop, services, settings);
    }

    /**
     * Ends the frame loop when the JVM shuts down while the game runs (a signal such as SIGTERM,
     * or an exit from elsewhere): the game ends as it does when it quits, saving the player's
     * state, before the process's native objects are torn down beneath a running loop.
     */
    private static final class EndOnExit implements Runnable {
        private static final long WAIT_MILLIS = 5000;
        private final Thread mainThread;

        EndOnExit(Thread mainThread) {
            this.mainThread = mainThread;
        }

        @Override
        public void run() {
            if (!mainThread.isAlive() || Thread.currentThread() == mainThread) {
                return;
            }
            TowerFair.nativeQuit();
            try {
                mainThread.join(WAIT_MILLIS);
            } catch (InterruptedException e) {
                Thread.currentThread().interrupt();
            }
        }
    }

    /** The game's main thread: the engine's frame loop, and its exit code once it ended. */
    private static final class FrameLoop implements Runnable {
        private volatile int exitCode = -1;

        @Override
        public void run() {
            exitCode = TowerFair.nativeRun();
        }
    }
}
