package com.nimbusforge.itest;

import com.nimbusforge.component.jni.NativeInvoker;
import com.nimbusforge.towerfair.desktop.DesktopLauncher;
import com.nimbusforge.towerfair.desktop.HostSettings;
import com.nimbusforge.towerfair.desktop.Json;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.security.MessageDigest;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.CopyOnWriteArrayList;
import java.util.concurrent.TimeUnit;

/**
 * JVM integration tests: the real desktop host and the real native library in one VM.
 * Usage: HostIT <scenario> <libbazaarium.so> <libbazaarium_probe.so> <scratch directory>
 * [<resource tree> <local HTTP server script>]. The game-* scenarios run the whole game from the
 * resource tree. Exits 0 when every check of the scenario held.
 */
public final class HostIT {
    private static final List<String> failures = new ArrayList<>();
    private static final List<String> records = new ArrayList<>();
    private static final List<String[]> wire = new CopyOnWriteArrayList<>();
    private static DesktopLauncher.Game game;
    private static String scratch;

    public static void main(String[] args) throws Exception {
        String scenario = args[0];
        scratch = args[3];
        Files.createDirectories(Path.of(scratch));
        HostSettings settings = new HostSettings();
        settings.set("market.channel.name", "it-market");
        settings.set("platform.other_id", "it-machine-0042");
        boolean wholeGame = scenario.startsWith("game-");
        if (!wholeGame) {
            settings.set("pay.channel", "sandbox-it");
        }
        settings.set("game.versionCode", "7");
        settings.set("pay.delaySeconds", "1");
        settings.set("usercenter.delaySeconds", "0");
        settings.set("back.answer", "yes");
        switch (scenario) {
            case "pay-approve": settings.set("pay.mode", "approve"); break;
            case "pay-decline": settings.set("pay.mode", "decline"); break;
            case "pay-never": settings.set("pay.mode", "never"); break;
            case "usercenter": settings.set("usercenter.supported", "true"); break;
            case "game-pay-approve": settings.set("pay.mode", "approve"); break;
            case "game-pay-decline": settings.set("pay.mode", "decline"); break;
            case "game-shop": settings.set("pay.mode", "approve"); break;
            default: break;
        }
        NativeInvoker.getInstance().setTap((direction, text) -> wire.add(new String[] {direction, text}));
        List<String> flags = new ArrayList<>(List.of("--headless", "--frame-size", "480x800",
                "--writable-dir", scratch, "--library", args[1]));
        if (wholeGame) {
            // A new player every run.
            if (!scenario.equals("game-shop-restart")) {
                Files.deleteIfExists(Path.of(scratch, "BazaariumSave.json"));
                Files.deleteIfExists(Path.of(scratch, "BazaariumSave.bak"));
                Files.deleteIfExists(Path.of(scratch, "expected-diamonds.txt"));
                Files.deleteIfExists(Path.of(scratch, "sandbox-store", "SandboxStore.json"));
            }
            flags.addAll(List.of("--resources", args[4]));
        }
        game = DesktopLauncher.start(flags.toArray(new String[0]), settings);
        System.load(Path.of(args[2]).toAbsolutePath().toString());

        switch (scenario) {
            case "roundtrip": roundTrip(); backKeyAsks(settings); break;
            case "pay-approve": purchase(true, "true:paid in the sandbox store:SANDBOX-"); break;
            case "pay-decline": purchase(true, "false:declined by the sandbox store:"); break;
            case "pay-never": purchase(false, null); break;
            case "usercenter": userCenter(settings); break;
            case "platform": platform(); break;
            case "views": views(); break;
            case "game-pay-approve": gamePurchase(true, args[5]); break;
            case "game-pay-decline": gamePurchase(false, args[5]); break;
            case "game-shop": gameShop(); break;
            case "game-shop-restart": gameShopRestart(); break;
            default: fail("unknown scenario " + scenario);
        }

        // The back key's event, answered "Yes", ends the frame loop.
        Probe.tell("backClick");
        game.mainThread.join((long) (PATIENCE_SECONDS * 1000));
        check(!game.mainThread.isAlive(), "backClick ends the frame loop");
        if (failures.isEmpty()) {
            System.out.println("HostIT " + scenario + ": ok");
            System.exit(0);
        }
        for (String f : failures) {
            System.out.println("FAILED: " + f);
        }
        System.exit(1);
    }

    // ---- checks ---------------------------------------------------------------------------

    static void check(boolean condition, String what) {
        if (!condition) {
            failures.add(what);
        }
    }

    static void fail(String what) {
        failures.add(what);
    }

    /** Waits up to `seconds` for a record starting with the prefix; it, or null. */
    static String await(String prefix, double seconds) throws InterruptedException {
        long end = System.nanoTime() + (long) (seconds * 1e9);
        do {
            for (String line : Probe.take().split("\n")) {
                if (!line.isEmpty()) {
                    records.add(line);
                }
            }
            for (String line : records) {
                if (line.startsWith(prefix)) {
                    records.remove(line);
                    return line;
                }
            }
            Thread.sleep(20);
        } while (System.nanoTime() < end);
        return null;
    }

    /** Waits for a condition: long enough for a busy machine, since a test that holds ends early. */
    static final double PATIENCE_SECONDS = 30;

    static String expectRecord(String prefix) throws InterruptedException {
        String line = await(prefix, PATIENCE_SECONDS);
        check(line != null, "a record starting with " + prefix + " (have " + records + ")");
        return line == null ? "" : line;
    }

    static String wireText(String direction, String eventFragment) {
        for (String[] m : wire) {
            if (m[0].equals(direction) && m[1].contains(eventFragment)) {
                return m[1];
            }
        }
        return null;
    }

    /** Waits for a message on the wire (see wireText); null when none came. */
    static String awaitWire(String direction, String eventFragment) throws InterruptedException {
        long end = System.nanoTime() + (long) (PATIENCE_SECONDS * 1e9);
        String text = wireText(direction, eventFragment);
        while (text == null && System.nanoTime() < end) {
            Thread.sleep(20);
            text = wireText(direction, eventFragment);
        }
        return text;
    }


    static String md5(String text) throws Exception {
        byte[] digest = MessageDigest.getInstance("MD5").digest(text.getBytes(StandardCharsets.UTF_8));
        StringBuilder hex = new StringBuilder();
        for (byte b : digest) {
            hex.append(String.format("%02x", b));
        }
        return hex.toString();
    }

    /** Sends a Java request; the native answer's (state, data), or null when none came. */
    static Object[] request(String event, Map<String, Object> data) throws Exception {
        CompletableFuture<Object[]> done = new CompletableFuture<>();
        NativeInvoker.getInstance().send(event, data, (state, answer) -> done.complete(new Object[] {state, answer}));
        try {
            return done.get((long) PATIENCE_SECONDS, TimeUnit.SECONDS);
        } catch (java.util.concurrent.TimeoutException e) {
            return null;
        }
    }

    // ---- scenarios ------------------------------------------------------------------------

    static void roundTrip() throws Exception {
        // Native -> Java, synchronous. Probe actions run after the launch, so once this has
        // been answered the launch has asked for the payment channel too.
        Probe.askSync("gameVersion");
        String version = expectRecord("sync:gameVersion:");
        check(version.equals("sync:gameVersion:" + new HostSettings().get("game.version")),
                "gameVersion is the build's version: " + version);

        // Start-up: the launch asked for the payment channel, synchronously, with id -1.
        check("sandbox-it".equals(Probe.channelName()), "the pay channel comes from the host: " + Probe.channelName());
        check("it-market".equals(Probe.marketName()), "the market channel was pushed: " + Probe.marketName());
        check(("{\"eventName\":\"payChannelName\",\"state\":0, \"data\":{}, \"invokeId\":-1}")
                .equals(wireText("cpp->java sync", "payChannelName")), "exact text of the sync request");

        // Native -> Java, asynchronous with a callback: the first id is 1.
        Probe.ask("getCode", "{}");
        String answer = expectRecord("answer:getCode:");
        check(answer.equals("answer:getCode:{\"versionCode\":7}"), "getCode answer: " + answer);
        check("{\"eventName\":\"getCode\",\"state\":0, \"data\":{}, \"invokeId\":1}"
                .equals(wireText("cpp->java async", "getCode")), "exact text Java receives for getCode: "
                + wireText("cpp->java async", "getCode"));
        Probe.ask("showAds", "{}");
        check(expectRecord("answer:showAds:").contains("\"isSuccess\":\"true\""), "test advert succeeds");
        check(wireText("cpp->java async", "showAds").endsWith("\"invokeId\":2}"), "second request has id 2");

        // Java -> native: a listener's answer, text with characters outside ASCII included.
        Probe.echo("itEcho");
        expectRecord("echo:itEcho");
        String greeting = "Grüße \"quoted\" \\ 🎲 塔";
        Object[] echoed = request("itEcho", NativeInvoker.data("x", greeting));
        check(echoed != null && (Integer) echoed[0] == 0, "echo answered with state 0");
        if (echoed != null && echoed[1] != null) {
            @SuppressWarnings("unchecked")
            Map<String, Object> data = (Map<String, Object>) echoed[1];
            check(greeting.equals(data.get("x")), "text survives both ways: " + data.get("x"));
            check("yes".equals(data.get("echoed")), "the listener's own member");
        }

        // Java -> native without a listener: answered with {}.
        Object[] nobody = request("nobodyListens", NativeInvoker.data("a", 1L));
        check(nobody != null && (Integer) nobody[0] == 0 && ((Map<?, ?>) nobody[1]).isEmpty(),
                "a request without listener is answered with {}");

        // A message that is not JSON: answered with its text as event name and id -2, as JSON.
        String garbage = "this is {not \"json\" \\";
        NativeInvoker.getInstance().sendRaw(garbage);
        String reply = awaitWire("cpp->java answer", "\"invokeId\":-2");
        Map<String, Object> parsed = reply == null ? null : Json.parseObject(reply);
        check(parsed != null, "the -2 answer is valid JSON: " + reply);
        check(parsed != null && garbage.equals(parsed.get("eventName")), "the -2 answer names the text");

        // Oversized: the Java side refuses its own; the native side answers one it got with state 1.
        StringBuilder big = new StringBuilder();
        while (big.length() < 5000) {
            big.append("0123456789");
        }
        Object[] refused = request("itEcho", NativeInvoker.data("blob", big.toString()));
        check(refused != null && (Integer) refused[0] != 0, "an oversized Java request fails at once");
        NativeInvoker.getInstance().sendRaw(NativeInvoker.format("itEcho", 0, NativeInvoker.data("blob", big.toString()), 4242));
        String bigReply = awaitWire("cpp->java answer", "\"invokeId\":4242");
        check("{\"eventName\":\"itEcho\",\"state\":1, \"data\":{}, \"invokeId\":4242}".equals(bigReply),
                "an oversized request gets a failure answer: " + bigReply);
    }

    static void purchase(boolean answered, String expected) throws Exception {
        Probe.pay("diamond_60", 6);
        String sent = awaitWire("cpp->java async", "payPay");
        check(sent != null && sent.contains("\"price\":6.0,\"count\":1,"), "payPay data: " + sent);
        if (answered) {
            String result = expectRecord("pay:");
            check(result.startsWith("pay:" + expected), "purchase result: " + result);
        } else {
            check(await("pay:", 3) == null, "a store that never answers calls nothing back");
            String log = Files.readString(Path.of(scratch, "host.log"));
            check(log.contains("diamond_60 price 6.0 -> never"), "the host logged the purchase");
        }
    }

    static void userCenter(HostSettings settings) throws Exception {
        Probe.listenUserCenter();
        check("supported:true".equals(expectRecord("supported:")), "user centre supported");
        String[][] cases = {{"success", "login:sandbox-player"}, {"cancel", "cancel"},
                            {"failure", "loginError:sandbox login failed"}};
        for (String[] c : cases) {
            settings.set("usercenter.login", c[0]);
            Probe.showLogin();
            String got = expectRecord(c[1].split(":")[0]);
            check(c[1].equals(got), "login " + c[0] + " reaches the listener: " + got);
        }
        Probe.isLogin();
        check("isLogin:true".equals(expectRecord("isLogin:")), "logged in after the successful login");
        Probe.logout();
        check("logout".equals(expectRecord("logout")), "logout reaches the listener");
    }

    static void platform() throws Exception {
        check(md5("it-machine-0042").equals(Probe.deviceUUID()), "device id is the MD5 of other_id: " + Probe.deviceUUID());
        check("it-market".equals(Probe.marketName()), "market channel pushed");

        // The host's log lands in the writable directory under either spelling; the last wins,
        // as on the native side.
        String a = scratch + "/alias-a", b = scratch + "/alias-b";
        String[][] spellings = {{"--writable-dir", a}, {"--writable", a},
                                {"--writable", b, "--headless", "--writable-dir", a},
                                {"--writable-dir", b, "--writable", a}};
        for (String[] flags : spellings) {
            String got = DesktopLauncher.writableDirectory(flags);
            check((a + "/").equals(got), "writable directory of " + String.join(" ", flags) + ": " + got);
        }
        check(scratch.equals(Probe.writablePath().replaceAll("/$", "")),
                "the native side took the same writable directory: " + Probe.writablePath());
    }

    static void views() throws Exception {
        Probe.viewServices("hello-toast");
        expectRecord("views:done");
        String log = Files.readString(Path.of(scratch, "host.log"));
        for (String line : new String[] {"toast: hello-toast", "browser: https://example.invalid/hello-toast",
                "push: title=title info=hello-toast time=60", "alarm: title=alarm info=hello-toast time=120",
                "push: cancel all"}) {
            check(log.contains(line), "host log has \"" + line + "\"");
        }
    }

    /** Parses "key=value key=value ..." after the record's prefix. */
    static Map<String, String> fields(String line) {
        Map<String, String> out = new java.util.HashMap<>();
        String rest = line.substring(line.indexOf(':') + 1);
        for (String part : rest.split(" (?=[a-z]+=)")) {
            int eq = part.indexOf('=');
            if (eq > 0) {
                out.put(part.substring(0, eq), part.substring(eq + 1));
            }
        }
        return out;
    }

    static Map<String, String> gameState() throws InterruptedException {
        Probe.gameState();
        return fields(expectRecord("game:"));
    }

    /** Polls the game until `done` holds; the last state seen. */
    static Map<String, String> gameUntil(java.util.function.Predicate<Map<String, String>> done,
                                         double seconds) throws InterruptedException {
        return until(HostIT::gameState, done, seconds);
    }

    /** What the game reports, asked from the test's thread. */
    interface StateReader {
        Map<String, String> read() throws InterruptedException;
    }

    /** Reads the state until `done` holds or the time is up; the last state read. */
    static Map<String, String> until(StateReader reader,
                                     java.util.function.Predicate<Map<String, String>> done,
                                     double seconds) throws InterruptedException {
        long end = System.nanoTime() + (long) (seconds * 1e9);
        Map<String, String> state = reader.read();
        while (!done.test(state) && System.nanoTime() < end) {
            Thread.sleep(100);
            state = reader.read();
        }
        return state;
    }

    /**
     * The shop and information boxes through the whole game, by their own buttons: a pack from
     * the diamond shop, the default pack from the lack-of-diamonds box, an achievement's reward
     * and the music switch. The save this leaves is read again by game-shop-restart.
     */
    static void gameShop() throws Exception {
        Map<String, String> state = gameUntil(s -> "1".equals(s.get("building")), PATIENCE_SECONDS);
        check("1".equals(state.get("building")), "the game reached the building scene: " + state);
        if (!"1".equals(state.get("building"))) {
            return;
        }
        // A player past the tutorial: the game saves from here on.
        Probe.cheat("guide");
        expectRecord("cheat:");
        int diamonds = Integer.parseInt(shop().get("diamonds"));

        // The diamond shop: its first pack, credited once.
        check(ui("hud btnRight").contains("box=ChargeBoxView"), "the diamond pill opens the shop");
        check(ui("box btnItem1").contains("clicked=yes"), "the shop's first pack is clicked");
        final int afterShop = diamonds + 60;
        Map<String, String> s = shopUntil(m -> String.valueOf(afterShop).equals(m.get("diamonds")), PATIENCE_SECONDS);
        check(String.valueOf(afterShop).equals(s.get("diamonds")), "the shop's pack credited: " + s);
        Thread.sleep(1500);
        check(String.valueOf(afterShop).equals(shop().get("diamonds")), "the shop's pack credited once");
        check(ui("box btnClose").contains("box=none"), "the shop closes");

        // Short of diamonds: the lack box's pack.
        Probe.cheat("spend 100000");
        expectRecord("cheat:");
        check(ui("look").contains("box=LackDiamondBoxView"), "a price beyond the diamonds offers the default pack");
        check(ui("box btnBuy").contains("box=none"), "buying closes the lack box");
        final int afterLack = afterShop + 130;
        s = shopUntil(m -> String.valueOf(afterLack).equals(m.get("diamonds")), PATIENCE_SECONDS);
        check(String.valueOf(afterLack).equals(s.get("diamonds")), "the lack box's pack credited: " + s);

        // An elevator achievement reached, its reward claimed in the achievements box.
        Probe.cheat("achieve 1 5");
        expectRecord("cheat:");
        check(ui("hud btnAchievement").contains("box=AchievementBoxView"), "the menu opens the achievements");
        check(ui("box achievement1/btnGet").contains("clicked=yes"), "the reward button is clicked");
        s = shop();
        check(String.valueOf(afterLack + 5).equals(s.get("diamonds")), "the reward paid: " + s);
        check("0/1".equals(s.get("achievement")), "the next tier, in progress: " + s);
        ui("box btnClose");

        // Music off in the settings.
        check("1".equals(s.get("music")) && "1".equals(s.get("playing")), "music plays at first: " + s);
        check(ui("hud btnSet").contains("box=PersonalSetBoxView"), "the menu opens the settings");
        ui("box cbMusic");
        s = shop();
        check("0".equals(s.get("music")) && "0".equals(s.get("playing")), "music switched off: " + s);
        Files.writeString(Path.of(scratch, "expected-diamonds.txt"), String.valueOf(afterLack + 5));
    }

    /** After game-shop, in its writable directory: what it bought and switched is still so. */
    static void gameShopRestart() throws Exception {
        Map<String, String> state = gameUntil(s -> "1".equals(s.get("building")), PATIENCE_SECONDS);
        check("1".equals(state.get("building")), "the game reached the building scene: " + state);
        Path expected = Path.of(scratch, "expected-diamonds.txt");
        check(Files.exists(expected), "game-shop ran first in " + scratch);
        if (!Files.exists(expected)) {
            return;
        }
        // Time for music that should stay off to start wrongly.
        Thread.sleep(500);
        String diamonds = Files.readString(expected).trim();
        Map<String, String> s = shopUntil(m -> diamonds.equals(m.get("diamonds")), PATIENCE_SECONDS);
        check(diamonds.equals(s.get("diamonds")), "the diamonds after a restart: " + s);
        check("0".equals(s.get("music")), "music stays off after a restart: " + s);
        check("0".equals(s.get("playing")), "the audio engine plays no music: " + s);
        check("1".equals(s.get("effects")), "sound effects untouched: " + s);
    }

    static String ui(String command) throws InterruptedException {
        Probe.ui(command);
        return expectRecord("ui:");
    }

    static Map<String, String> shop() throws InterruptedException {
        Probe.shopState(1);
        return fields(expectRecord("shop:"));
    }

    static Map<String, String> shopUntil(java.util.function.Predicate<Map<String, String>> done,
                                         double seconds) throws InterruptedException {
        return until(HostIT::shop, done, seconds);
    }

    /** The back key asks first: a second press or "No" returns to the game; "Yes" quits. */
    static void backKeyAsks(HostSettings settings) throws InterruptedException {
        settings.set("back.answer", "wait");
        Probe.tell("backClick");
        Thread.sleep(500);
        check(game.mainThread.isAlive(), "the first back press only asks");
        Probe.tell("backClick");
        Thread.sleep(500);
        check(game.mainThread.isAlive(), "a second back press returns to the game");
        settings.set("back.answer", "no");
        Probe.tell("backClick");
        Thread.sleep(500);
        check(game.mainThread.isAlive(), "\"No\" returns to the game");
        settings.set("back.answer", "yes");
    }

    /**
     * A diamond purchase through the whole game: the shop's default pack, the host's sandbox
     * store answering after a second, and the commander service on 127.0.0.1 (the test's own
     * server) told of a successful payment.
     */
    static void gamePurchase(boolean approve, String serverScript) throws Exception {
        Path replyFile = Path.of(scratch, "commander-reply.json");
        Path requestLog = Path.of(scratch, "commander-requests.jsonl");
        Files.deleteIfExists(requestLog);
        Files.writeString(replyFile, "{\"status\": 200, \"body\": \"{\\\"__state\\\": 200, \\\"uid\\\": 4242}\"}");
        Process server = new ProcessBuilder("python3", serverScript, replyFile.toString(), requestLog.toString())
                .redirectErrorStream(true).start();
        try {
            String port = new java.io.BufferedReader(new java.io.InputStreamReader(server.getInputStream(),
                    StandardCharsets.UTF_8)).readLine();
            check(port != null && port.matches("[0-9]+"), "the commander server's port: " + port);
            if (port == null || !port.matches("[0-9]+")) {
                return;
            }

            Map<String, String> state = gameUntil(s -> "1".equals(s.get("building")), PATIENCE_SECONDS);
            check("1".equals(state.get("building")), "the game reached the building scene: " + state);
            if (!"1".equals(state.get("building"))) {
                return;
            }
            Probe.commander("http://127.0.0.1:" + port);
            expectRecord("commander:");
            state = gameUntil(s -> "4242".equals(s.get("uid")), PATIENCE_SECONDS);
            check("4242".equals(state.get("uid")), "logged in with the commander server: " + state);

            Probe.buyDiamonds();
            Map<String, String> bought = fields(expectRecord("bought:"));
            check("1".equals(bought.get("loading")), "the loading view shows while the store decides: " + bought);
            int before = Integer.parseInt(bought.getOrDefault("before", "-1"));
            int reward = Integer.parseInt(bought.getOrDefault("reward", "0"));
            check(reward > 0, "the default pack gives diamonds: " + bought);
            String sent = awaitWire("cpp->java async", "payPay");
            check(sent != null && sent.contains("\"tradeId\":\"towerfair2_it-market_"), "the store got the game's order: " + sent);

            state = gameUntil(s -> "0".equals(s.get("loading")), PATIENCE_SECONDS);
            check("0".equals(state.get("loading")), "the loading view is hidden once the store answered: " + state);
            int expected = approve ? before + reward : before;
            check(String.valueOf(expected).equals(state.get("diamonds")), "diamonds after the answer: " + state
                    + ", want " + expected);
            if (approve) {
                check(bought.getOrDefault("info", "-").equals(state.get("tip")), "the purchase tip: " + state);
            }
            // Nothing more arrives later: credited once.
            Thread.sleep(1500);
            state = gameState();
            check(String.valueOf(expected).equals(state.get("diamonds")), "credited once: " + state);

            int paid = 0;
            String payLine = null;
            long end = System.nanoTime() + (long) (PATIENCE_SECONDS * 1e9);
            do {
                paid = 0;
                if (Files.exists(requestLog)) {
                    for (String line : Files.readAllLines(requestLog, StandardCharsets.UTF_8)) {
                        if (line.contains("pay.paySuccess")) {
                            paid++;
                            payLine = line;
                        }
                    }
                }
                if (!approve || paid > 0) {
                    break;
                }
                Thread.sleep(100);
            } while (System.nanoTime() < end);
            if (approve) {
                Thread.sleep(300);
                check(paid == 1, "one pay.paySuccess reached the commander server: " + paid);
                Map<String, Object> request = payLine == null ? null : Json.parseObject(payLine);
                String body = request == null ? "" : String.valueOf(request.get("body"));
                check(body.startsWith("cmd={\"payFor\":") && body.contains("\"uid\":4242")
                        && body.endsWith("\"__action\":\"pay.paySuccess\"}"), "the payment report: " + body);
                check(request != null && "/action".equals(request.get("path")), "posted to /action: " + payLine);
            } else {
                check(paid == 0, "a declined purchase is not reported: " + paid);
            }
        } finally {
            server.destroy();
            server.waitFor(5, TimeUnit.SECONDS);
        }
    }
}
