package bzfuzz;

import java.io.IOException;
import java.io.InputStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.security.MessageDigest;
import java.security.NoSuchAlgorithmException;
import java.util.ArrayList;
import java.util.Comparator;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.Random;
import java.util.function.Consumer;
import java.util.stream.Stream;
import org.jacoco.core.instr.Instrumenter;
import org.jacoco.core.runtime.IRuntime;
import org.jacoco.core.runtime.LoggerRuntime;
import org.jacoco.core.runtime.RuntimeData;

/**
 * A coverage-guided fuzzer for the Java host's parsers, run the way libFuzzer targets are run:
 *
 * <pre>
 *   HostFuzz TARGET [-max_total_time=S] [-max_len=N] [-timeout=S] [-runs=N] [-seed=N]
 *            [-artifact_prefix=P] [-merge=1] CORPUS_DIR... | --replay TARGET FILE_OR_DIR...
 * </pre>
 *
 * The host's classes and Gson's are loaded through a class loader that adds JaCoCo's coverage
 * probes; an input that reaches a probe no earlier input reached joins the corpus (the first
 * directory, named by its SHA-1, as libFuzzer names them). Inputs are mutated as libFuzzer's are:
 * bit flips, random and interesting bytes, insertions, erasures, copies, splices of two inputs
 * and tokens of the formats read. A target reports a finding by throwing; the input is written to
 * P + crash-SHA1 (P + timeout-SHA1 for an input that runs longer than the time-out; P is "./" by
 * default) and the run stops with status 1. -merge=1 writes into the first directory the
 * smallest inputs of the others that together reach every probe they reach. --replay runs saved
 * inputs without coverage (the test suite does) and fails on the first finding. The closing
 * statistics carry libFuzzer's names (stat::number_of_executed_units, ...).
 */
public final class HostFuzz {
    private static final String TARGETS = "com.nimbusforge.towerfair.desktop.HostFuzzTargets";

    private final Consumer<byte[]> target;
    private final RuntimeData coverage;
    private final Map<Long, boolean[]> seen = new HashMap<>();
    private final List<byte[]> corpus = new ArrayList<>();
    private final Random random;
    private final List<byte[]> tokens;
    private int maxLen = 4096;
    private String artifactPrefix = "./";
    private long executions;
    private long reached;
    private volatile long runningSince;
    private volatile byte[] running;

    private HostFuzz(Consumer<byte[]> target, RuntimeData coverage, List<byte[]> tokens, long seed) {
        this.target = target;
        this.coverage = coverage;
        this.tokens = tokens;
        this.random = new Random(seed);
    }

    public static void main(String[] args) throws Exception {
        if (args.length >= 2 && args[0].equals("--replay")) {
            System.exit(replay(args[1], List.of(args).subList(2, args.length)));
        }
        if (args.length < 1) {
            System.err.println("usage: HostFuzz TARGET [flags] CORPUS_DIR... | --replay TARGET PATH...");
            System.exit(2);
        }
        Map<String, String> flags = new HashMap<>();
        List<Path> dirs = new ArrayList<>();
        for (int i = 1; i < args.length; i++) {
            String a = args[i];
            if (a.startsWith("-") && a.contains("=")) {
                flags.put(a.substring(1, a.indexOf('=')), a.substring(a.indexOf('=') + 1));
            } else {
                dirs.add(Paths.get(a));
            }
        }
        IRuntime runtime = new LoggerRuntime();
        RuntimeData data = new RuntimeData();
        runtime.startup(data);
        ClassLoader loader = new ProbingLoader(new Instrumenter(runtime), HostFuzz.class.getClassLoader());
        Consumer<byte[]> target = targetOf(loader, args[0]);
        List<byte[]> tokens = tokensOf(loader, args[0]);
        long seed = Long.parseLong(flags.getOrDefault("seed", String.valueOf(System.nanoTime())));
        HostFuzz fuzz = new HostFuzz(target, data, tokens, seed);
        fuzz.maxLen = Integer.parseInt(flags.getOrDefault("max_len", "4096"));
        fuzz.artifactPrefix = flags.getOrDefault("artifact_prefix", "./");
        int status;
        if ("1".equals(flags.get("merge"))) {
            status = fuzz.merge(dirs);
        } else {
            status = fuzz.run(dirs, Long.parseLong(flags.getOrDefault("max_total_time", "0")),
                    Long.parseLong(flags.getOrDefault("runs", "-1")),
                    Long.parseLong(flags.getOrDefault("timeout", "30")));
        }
        runtime.shutdown();
        System.exit(status);
    }

    @SuppressWarnings("unchecked")
    private static Consumer<byte[]> targetOf(ClassLoader loader, String name) throws Exception {
        Class<?> targets = Class.forName(TARGETS, true, loader);
        return (Consumer<byte[]>) targets.getMethod("target", String.class).invoke(null, name);
    }

    @SuppressWarnings("unchecked")
    private static List<byte[]> tokensOf(ClassLoader loader, String name) throws Exception {
        Class<?> targets = Class.forName(TARGETS, true, loader);
        return (List<byte[]>) targets.getMethod("tokens", String.class).invoke(null, name);
    }

    // ---- replay ----------------------------------------------------------------------------

    private static int replay(String name, List<String> paths) throws Exception {
        Consumer<byte[]> target = targetOf(HostFuzz.class.getClassLoader(), name);
        List<Path> inputs = new ArrayList<>();
        for (String p : paths) {
            inputs.addAll(filesOf(Paths.get(p)));
        }
        for (Path input : inputs) {
            try {
                target.accept(Files.readAllBytes(input));
            } catch (Throwable t) {
                System.err.println("== HostFuzz: finding in " + input);
                t.printStackTrace();
                return 1;
            }
        }
        System.out.println("replayed " + inputs.size() + " inputs");
        return 0;
    }

    private static List<Path> filesOf(Path path) throws IOException {
        List<Path> out = new ArrayList<>();
        if (Files.isDirectory(path)) {
            try (Stream<Path> walk = Files.walk(path)) {
                walk.filter(Files::isRegularFile).sorted().forEach(out::add);
            }
        } else if (Files.isRegularFile(path)) {
            out.add(path);
        }
        return out;
    }

    // ---- fuzzing ---------------------------------------------------------------------------

    private int run(List<Path> dirs, long seconds, long runs, long timeoutSeconds) throws Exception {
        Path home = dirs.isEmpty() ? null : dirs.get(0);
        if (home != null) {
            Files.createDirectories(home);
        }
        startWatchdog(timeoutSeconds);
        long start = System.nanoTime();
        List<byte[]> seeds = new ArrayList<>();
        for (Path dir : dirs) {
            for (Path file : filesOf(dir)) {
                byte[] bytes = Files.readAllBytes(file);
                if (bytes.length <= maxLen) {
                    seeds.add(bytes);
                }
            }
        }
        seeds.sort(Comparator.comparingInt(b -> b.length));
        for (byte[] seed : seeds) {
            if (!execute(seed)) {
                return 1;
            }
            if (newCoverage() || corpus.isEmpty()) {
                corpus.add(seed);
            }
        }
        if (corpus.isEmpty()) {
            corpus.add(new byte[0]);
        }
        status("INITED", start);
        long nextPulse = System.nanoTime() + 10_000_000_000L;
        long added = 0;
        while ((seconds <= 0 || System.nanoTime() - start < seconds * 1_000_000_000L)
                && (runs < 0 || executions < runs)) {
            byte[] input = mutate(corpus.get(random.nextInt(corpus.size())));
            if (!execute(input)) {
                return 1;
            }
            if (newCoverage()) {
                corpus.add(input);
                added++;
                if (home != null) {
                    Files.write(home.resolve(sha1(input)), input);
                }
            }
            if (System.nanoTime() > nextPulse) {
                status("pulse", start);
                nextPulse = System.nanoTime() + 10_000_000_000L;
            }
        }
        status("DONE", start);
        double elapsed = Math.max(1e-9, (System.nanoTime() - start) / 1e9);
        System.err.println("stat::number_of_executed_units: " + executions);
        System.err.println("stat::average_exec_per_sec:     " + (long) (executions / elapsed));
        System.err.println("stat::new_units_added:          " + added);
        System.err.println("stat::probes_reached:           " + reached);
        System.err.println("stat::peak_rss_mb:              "
                + (Runtime.getRuntime().totalMemory() >> 20));
        return 0;
    }

    private int merge(List<Path> dirs) throws Exception {
        if (dirs.size() < 2) {
            System.err.println("-merge=1 needs an output directory and at least one input directory");
            return 2;
        }
        Path out = dirs.get(0);
        Files.createDirectories(out);
        List<byte[]> inputs = new ArrayList<>();
        for (Path dir : dirs) {
            for (Path file : filesOf(dir)) {
                byte[] bytes = Files.readAllBytes(file);
                if (bytes.length <= maxLen) {
                    inputs.add(bytes);
                }
            }
        }
        inputs.sort(Comparator.comparingInt(b -> b.length));
        java.util.Set<String> present = new java.util.HashSet<>();
        for (Path file : filesOf(out)) {
            present.add(sha1(Files.readAllBytes(file)));
        }
        int kept = 0;
        for (byte[] input : inputs) {
            if (!execute(input)) {
                return 1;
            }
            if (newCoverage()) {
                // An input the output directory holds already (under any name) stays as it is.
                if (present.add(sha1(input))) {
                    Files.write(out.resolve(sha1(input)), input);
                }
                kept++;
            }
        }
        System.err.println("MERGE-OUTER: " + inputs.size() + " inputs, " + kept + " kept, "
                + reached + " probes reached");
        return 0;
    }

    /** Runs one input; false (after writing it out) when it is a finding. */
    private boolean execute(byte[] input) throws IOException {
        executions++;
        running = input;
        runningSince = System.nanoTime();
        try {
            target.accept(input.clone());
        } catch (Throwable t) {
            runningSince = 0;
            String file = artifactPrefix + "crash-" + sha1(input);
            Files.write(Paths.get(file), input);
            System.err.println("== HostFuzz: finding after " + executions + " runs: " + t);
            t.printStackTrace();
            System.err.println("Test unit written to " + file);
            return false;
        }
        runningSince = 0;
        return true;
    }

    private void startWatchdog(long timeoutSeconds) {
        if (timeoutSeconds <= 0) {
            return;
        }
        Thread watchdog = new Thread(() -> {
            while (true) {
                try {
                    Thread.sleep(500);
                } catch (InterruptedException e) {
                    return;
                }
                long since = runningSince;
                if (since != 0 && System.nanoTime() - since > timeoutSeconds * 1_000_000_000L) {
                    byte[] input = running;
                    String file = artifactPrefix + "timeout-" + sha1(input);
                    try {
                        Files.write(Paths.get(file), input);
                    } catch (IOException e) {
                        // the report below still names it
                    }
                    System.err.println("== HostFuzz: timeout after " + timeoutSeconds
                            + " seconds; Test unit written to " + file);
                    Runtime.getRuntime().halt(1);
                }
            }
        }, "watchdog");
        watchdog.setDaemon(true);
        watchdog.start();
    }

    /** True when the last run reached a probe no run before it reached; resets the probes. */
    private boolean newCoverage() {
        boolean[] fresh = {false};
        coverage.collect(data -> {
            boolean[] probes = data.getProbes();
            boolean[] known = seen.computeIfAbsent(data.getId(), id -> new boolean[probes.length]);
            for (int i = 0; i < probes.length && i < known.length; i++) {
                if (probes[i] && !known[i]) {
                    known[i] = true;
                    reached++;
                    fresh[0] = true;
                }
            }
        }, info -> {}, true);
        return fresh[0];
    }

    private void status(String what, long start) {
        long bytes = 0;
        for (byte[] b : corpus) {
            bytes += b.length;
        }
        double elapsed = Math.max(1e-9, (System.nanoTime() - start) / 1e9);
        System.err.println("#" + executions + "\t" + what + " cov: " + reached + " corp: "
                + corpus.size() + "/" + bytes + "b exec/s: " + (long) (executions / elapsed));
    }

    // ---- mutations -------------------------------------------------------------------------

    private static final int[] INTERESTING = {0, 1, 0x7f, 0x80, 0xff, '"', '\\', '{', '}', '[', ']',
        ',', ':', '=', '\n', '\r', ' ', '0', '9', '-', '.', 'e', 'u'};

    private byte[] mutate(byte[] original) {
        byte[] data = original;
        int count = 1 + random.nextInt(4);
        for (int i = 0; i < count; i++) {
            data = mutateOnce(data);
        }
        return data.length > maxLen ? java.util.Arrays.copyOf(data, maxLen) : data;
    }

    private byte[] mutateOnce(byte[] data) {
        int n = data.length;
        switch (random.nextInt(9)) {
            case 0: // flip a bit
                if (n > 0) {
                    data = data.clone();
                    data[random.nextInt(n)] ^= (byte) (1 << random.nextInt(8));
                }
                return data;
            case 1: // a random byte
                if (n > 0) {
                    data = data.clone();
                    data[random.nextInt(n)] = (byte) random.nextInt(256);
                }
                return data;
            case 2: // an interesting byte
                if (n > 0) {
                    data = data.clone();
                    data[random.nextInt(n)] = (byte) INTERESTING[random.nextInt(INTERESTING.length)];
                }
                return data;
            case 3: { // insert random bytes
                byte[] bytes = new byte[1 + random.nextInt(8)];
                random.nextBytes(bytes);
                return insert(data, random.nextInt(n + 1), bytes);
            }
            case 4: { // erase a range
                if (n == 0) {
                    return data;
                }
                int at = random.nextInt(n);
                int len = 1 + random.nextInt(Math.min(16, n - at));
                byte[] out = new byte[n - len];
                System.arraycopy(data, 0, out, 0, at);
                System.arraycopy(data, at + len, out, at, n - at - len);
                return out;
            }
            case 5: { // copy a range elsewhere
                if (n == 0) {
                    return data;
                }
                int from = random.nextInt(n);
                int len = 1 + random.nextInt(Math.min(64, n - from));
                byte[] piece = java.util.Arrays.copyOfRange(data, from, from + len);
                return insert(data, random.nextInt(n + 1), piece);
            }
            case 6: { // splice with another input
                byte[] other = corpus.get(random.nextInt(corpus.size()));
                int cut = n == 0 ? 0 : random.nextInt(n + 1);
                int from = other.length == 0 ? 0 : random.nextInt(other.length + 1);
                byte[] out = new byte[cut + other.length - from];
                System.arraycopy(data, 0, out, 0, cut);
                System.arraycopy(other, from, out, cut, other.length - from);
                return out;
            }
            case 7: // a token of the format
                if (tokens.isEmpty()) {
                    return data;
                }
                return insert(data, random.nextInt(n + 1), tokens.get(random.nextInt(tokens.size())));
            default: { // a number in place of a digit run
                String[] numbers = {"0", "-1", "2147483647", "2147483648", "-9223372036854775808",
                    "9223372036854775808", "1e400", "-0.0", "1.5E-7", "4095"};
                byte[] number = numbers[random.nextInt(numbers.length)].getBytes(StandardCharsets.US_ASCII);
                return insert(data, random.nextInt(n + 1), number);
            }
        }
    }

    private static byte[] insert(byte[] data, int at, byte[] piece) {
        byte[] out = new byte[data.length + piece.length];
        System.arraycopy(data, 0, out, 0, at);
        System.arraycopy(piece, 0, out, at, piece.length);
        System.arraycopy(data, at, out, at + piece.length, data.length - at);
        return out;
    }

    static String sha1(byte[] data) {
        try {
            StringBuilder hex = new StringBuilder();
            for (byte b : MessageDigest.getInstance("SHA-1").digest(data)) {
                hex.append(String.format("%02x", b));
            }
            return hex.toString();
        } catch (NoSuchAlgorithmException e) {
            throw new IllegalStateException(e);
        }
    }

    // ---- the probing class loader ----------------------------------------------------------

    /**
     * Loads the host's and Gson's classes itself, with JaCoCo's probes added, so that the targets
     * (loaded here too, without probes) run on probed code; everything else comes from the parent.
     */
    private static final class ProbingLoader extends ClassLoader {
        private final Instrumenter instrumenter;

        ProbingLoader(Instrumenter instrumenter, ClassLoader parent) {
            super(parent);
            this.instrumenter = instrumenter;
        }

        private static boolean ours(String name) {
            return name.startsWith("com.nimbusforge.") || name.startsWith("com.google.gson.");
        }

        @Override
        protected Class<?> loadClass(String name, boolean resolve) throws ClassNotFoundException {
            if (!ours(name)) {
                return super.loadClass(name, resolve);
            }
            synchronized (getClassLoadingLock(name)) {
                Class<?> loaded = findLoadedClass(name);
                if (loaded == null) {
                    String resource = name.replace('.', '/') + ".class";
                    byte[] bytes;
                    try (InputStream in = getParent().getResourceAsStream(resource)) {
                        if (in == null) {
                            throw new ClassNotFoundException(name);
                        }
                        bytes = in.readAllBytes();
                        if (!name.startsWith(TARGETS)) {
                            bytes = instrumenter.instrument(bytes, name);
                        }
                    } catch (IOException e) {
                        throw new ClassNotFoundException(name, e);
                    }
                    loaded = defineClass(name, bytes, 0, bytes.length);
                }
                if (resolve) {
                    resolveClass(loaded);
                }
                return loaded;
            }
        }
    }
}
