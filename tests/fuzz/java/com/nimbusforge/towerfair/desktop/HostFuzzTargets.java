package com.nimbusforge.towerfair.desktop;

import com.google.gson.JsonElement;
import com.google.gson.JsonPrimitive;
import com.google.gson.internal.bind.TypeAdapters;
import com.google.gson.stream.JsonReader;
import com.google.gson.stream.JsonToken;
import com.nimbusforge.component.jni.NativeInvoker;
import java.io.IOException;
import java.io.OutputStream;
import java.io.PrintStream;
import java.io.StringReader;
import java.io.UncheckedIOException;
import java.lang.reflect.Field;
import java.math.BigDecimal;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.Objects;
import java.util.Properties;
import java.util.function.Consumer;

/**
 * The fuzz targets of the Java host (run by bzfuzz.HostFuzz): each takes arbitrary bytes and
 * throws when the host does something it must not.
 *
 * <ul>
 *   <li>{@code fuzz_host_json}: the bridge's reader. The bytes are a message text (UTF-8, or,
 *       after a first byte 0x01, the rest as UTF-16 units, lone surrogates and all, as a Java
 *       string from the native side may hold). The reader throws nothing but its own
 *       ParseException; it takes exactly the texts Gson's strict reader takes as one JSON value
 *       (except values nested deeper than its limit and integers past a long's range, which it
 *       refuses), with the same strings, numbers and structure; what it writes reads back as the same value (numbers that are not finite
 *       become null). The three native entry points of NativeInvoker and the sandbox store's
 *       book reader take the same text without throwing.</li>
 *   <li>{@code fuzz_host_settings}: the settings file ({@code --host-settings}). Loading any
 *       bytes throws nothing; a file that Properties reads gives its values over the defaults,
 *       any other leaves every default in place; the accessors throw nothing.</li>
 * </ul>
 */
public final class HostFuzzTargets {
    private HostFuzzTargets() {}

    private static final PrintStream SILENT = new PrintStream(OutputStream.nullOutputStream());

    public static Consumer<byte[]> target(String name) {
        switch (name) {
            case "fuzz_host_json":
                installHandlers();
                return quiet(HostFuzzTargets::json);
            case "fuzz_host_settings":
                return quiet(HostFuzzTargets::settings);
            default:
                throw new IllegalArgumentException("no host fuzz target " + name);
        }
    }

    public static List<byte[]> tokens(String name) {
        String[] words = name.equals("fuzz_host_settings")
                ? new String[] {"=", ":", "\\", "\\u", "\\u00e9", "\n", "\r\n", "#", "!", " ", "\\\n",
                    "market.channel.name", "platform.", "game.versionCode", "pay.mode",
                    "usercenter.supported", "back.answer", "true", "approve", "-1"}
                : new String[] {"{", "}", "[", "]", "\"", ":", ",", "true", "false", "null", "\\u",
                    "\\ud800", "\\udc00", "\\\"", "\\\\", "\\n", "1e400", "-0", "0.5",
                    "99999999999999999999", "\"eventName\"", "\"state\"", "\"data\"", "\"invokeId\"",
                    "\"e\"", "\"purchases\"", "\"tradeId\"", "\"productId\"", "\"outerTid\""};
        List<byte[]> out = new ArrayList<>();
        for (String w : words) {
            out.add(w.getBytes(StandardCharsets.UTF_8));
        }
        return out;
    }

    /** The host's log lines go to standard error; a run of millions of inputs keeps them out. */
    private static Consumer<byte[]> quiet(Consumer<byte[]> target) {
        return bytes -> {
            PrintStream saved = System.err;
            System.setErr(SILENT);
            try {
                target.accept(bytes);
            } finally {
                System.setErr(saved);
            }
        };
    }

    private static void check(boolean condition, String what) {
        if (!condition) {
            throw new AssertionError(what);
        }
    }

    // ---- the bridge's reader ---------------------------------------------------------------

    private static final List<Object> HANDLED = new ArrayList<>();

    private static void installHandlers() {
        NativeInvoker bridge = NativeInvoker.getInstance();
        // Answers would go to the native side, which a fuzz run has not: handlers only record.
        NativeInvoker.AsyncHandler async = (data, answer) -> HANDLED.add(Objects.requireNonNull(data));
        bridge.setAsyncHandler("e", async);
        bridge.setAsyncHandler("payPay", async);
        bridge.setSyncHandler("e", data -> String.valueOf(Objects.requireNonNull(data).size()));
    }

    /** Java requests waiting for their native answer under the ids 0 to 3. */
    @SuppressWarnings("unchecked")
    private static void awaitAnswers() {
        try {
            Field field = NativeInvoker.class.getDeclaredField("pending");
            field.setAccessible(true);
            Map<Integer, NativeInvoker.Listener> pending =
                    (Map<Integer, NativeInvoker.Listener>) field.get(NativeInvoker.getInstance());
            pending.clear();
            for (int id = 0; id < 4; id++) {
                pending.put(id, (state, data) -> HANDLED.add(state == 0 ? Objects.requireNonNull(data) : "failed"));
            }
        } catch (ReflectiveOperationException e) {
            throw new IllegalStateException(e);
        }
    }

    private static String textOf(byte[] bytes) {
        if (bytes.length == 0 || bytes[0] != 1) {
            return new String(bytes, StandardCharsets.UTF_8);
        }
        StringBuilder text = new StringBuilder();
        for (int i = 1; i + 1 < bytes.length; i += 2) {
            text.append((char) (((bytes[i] & 0xff) << 8) | (bytes[i + 1] & 0xff)));
        }
        return text.toString();
    }

    private static void json(byte[] bytes) {
        String text = textOf(bytes);
        Object ours;
        boolean accepted;
        String refusal = "";
        try {
            ours = Json.parse(text);
            accepted = true;
        } catch (Json.ParseException e) {
            ours = null;
            accepted = false;
            refusal = String.valueOf(e.getMessage());
        }
        Gson gson = gsonRead(text);
        // Its own refusals: deeper nesting than its limit, and integers past a long's range (read
        // as a double they would silently change; the message is refused instead).
        boolean ownRefusal = refusal.startsWith("nested too deeply") || refusal.startsWith("For input string");
        if (gson != Gson.UNKNOWN && !ownRefusal) {
            check(accepted == (gson != Gson.REFUSED),
                    (accepted ? "took" : "refused (" + refusal + ")") + " a text Gson "
                            + (gson == Gson.REFUSED ? "refuses" : "takes"));
            if (accepted) {
                check(sameValue(ours, gson.value), "read differently from Gson: " + ours);
            }
        }
        if (accepted) {
            String written = Json.write(ours);
            try {
                check(Objects.equals(finite(ours), Json.parse(written)), "round trip changed " + written);
            } catch (Json.ParseException e) {
                throw new AssertionError("cannot read what it wrote: " + written, e);
            }
        }
        Map<String, Object> object = Json.parseObject(text);
        check((object != null) == (ours instanceof Map), "parseObject disagrees with parse");

        NativeInvoker bridge = NativeInvoker.getInstance();
        HANDLED.clear();
        awaitAnswers();
        bridge.invokeAsyncByCpp(text);
        bridge.invokeSyncByCpp(text);
        bridge.invokeCppAsyncCallback(text);
        SandboxStore.parse(text);
    }

    /** What Gson's strict reader makes of the text: a value, REFUSED, or UNKNOWN (too deep). */
    private static final class Gson {
        static final Gson REFUSED = new Gson(null);
        static final Gson UNKNOWN = new Gson(null);
        final JsonElement value;

        Gson(JsonElement value) {
            this.value = value;
        }
    }

    private static Gson gsonRead(String text) {
        try (JsonReader reader = new JsonReader(new StringReader(text))) {
            reader.setLenient(false);
            JsonElement value = TypeAdapters.JSON_ELEMENT.read(reader);
            return reader.peek() == JsonToken.END_DOCUMENT ? new Gson(value) : Gson.REFUSED;
        } catch (IOException | IllegalStateException | NumberFormatException e) {
            return Gson.REFUSED;
        } catch (StackOverflowError e) {
            return Gson.UNKNOWN;
        }
    }

    private static boolean sameValue(Object ours, JsonElement theirs) {
        if (theirs.isJsonNull()) {
            return ours == null;
        }
        if (theirs.isJsonObject()) {
            if (!(ours instanceof Map)) {
                return false;
            }
            Map<?, ?> map = (Map<?, ?>) ours;
            if (map.size() != theirs.getAsJsonObject().size()) {
                return false;
            }
            for (Map.Entry<String, JsonElement> e : theirs.getAsJsonObject().entrySet()) {
                if (!map.containsKey(e.getKey()) || !sameValue(map.get(e.getKey()), e.getValue())) {
                    return false;
                }
            }
            return true;
        }
        if (theirs.isJsonArray()) {
            if (!(ours instanceof List) || ((List<?>) ours).size() != theirs.getAsJsonArray().size()) {
                return false;
            }
            for (int i = 0; i < theirs.getAsJsonArray().size(); i++) {
                if (!sameValue(((List<?>) ours).get(i), theirs.getAsJsonArray().get(i))) {
                    return false;
                }
            }
            return true;
        }
        JsonPrimitive p = theirs.getAsJsonPrimitive();
        if (p.isBoolean()) {
            return Boolean.valueOf(p.getAsBoolean()).equals(ours);
        }
        if (p.isString()) {
            return p.getAsString().equals(ours);
        }
        String digits = p.getAsString();
        if (ours instanceof Long) {
            return new BigDecimal(digits).compareTo(BigDecimal.valueOf((Long) ours)) == 0;
        }
        return ours instanceof Double && Double.valueOf(Double.parseDouble(digits)).equals(ours);
    }

    /** The value as the writer gives it back: numbers that are not finite are null. */
    @SuppressWarnings("unchecked")
    private static Object finite(Object value) {
        if (value instanceof Double && !Double.isFinite((Double) value)) {
            return null;
        }
        if (value instanceof Map) {
            Map<String, Object> out = new LinkedHashMap<>();
            for (Map.Entry<String, Object> e : ((Map<String, Object>) value).entrySet()) {
                out.put(e.getKey(), finite(e.getValue()));
            }
            return out;
        }
        if (value instanceof List) {
            List<Object> out = new ArrayList<>();
            for (Object item : (List<Object>) value) {
                out.add(finite(item));
            }
            return out;
        }
        return value;
    }

    // ---- the settings file -----------------------------------------------------------------

    private static Path settingsFile;
    private static final HostSettings DEFAULTS = new HostSettings();

    private static void settings(byte[] bytes) {
        try {
            if (settingsFile == null) {
                settingsFile = Files.createTempFile("host-settings-", ".properties");
                settingsFile.toFile().deleteOnExit();
            }
            Files.write(settingsFile, bytes);
        } catch (IOException e) {
            throw new UncheckedIOException(e);
        }
        HostSettings settings = HostSettings.load(settingsFile.toString());
        Properties expected = new Properties();
        boolean readable;
        try {
            expected.load(new java.io.InputStreamReader(new java.io.ByteArrayInputStream(bytes),
                    StandardCharsets.UTF_8));
            readable = true;
        } catch (IOException | IllegalArgumentException e) {
            readable = false;
        }
        for (String key : new String[] {"market.channel.name", "platform.os", "game.version",
            "game.versionCode", "pay.mode", "pay.delaySeconds", "usercenter.supported",
            "back.answer"}) {
            String want = readable && expected.containsKey(key) ? expected.getProperty(key) : DEFAULTS.get(key);
            check(want.equals(settings.get(key)), key + " is \"" + settings.get(key) + "\", not \"" + want + "\"");
        }
        if (readable) {
            for (String key : expected.stringPropertyNames()) {
                check(expected.getProperty(key).equals(settings.get(key)), key + " lost");
            }
        }
        settings.getInt("pay.delaySeconds", 0);
        settings.getInt("game.versionCode", 1);
        check(settings.market().containsKey("market.channel.name"), "no market channel");
        settings.platform();
    }
}
