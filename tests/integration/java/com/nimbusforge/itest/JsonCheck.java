package com.nimbusforge.itest;

import com.nimbusforge.towerfair.desktop.Json;
import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;

/** The host's JSON values: what is read, what is refused, and what is written. Exits 0 when all held. */
public final class JsonCheck {
    private static final List<String> failures = new ArrayList<>();

    private static void check(boolean condition, String what) {
        if (!condition) {
            failures.add(what);
        }
    }

    private static String nested(int levels) {
        return "[".repeat(levels) + "]".repeat(levels);
    }

    public static void main(String[] args) {
        // Read back and written again: the same text, members in their order.
        String[] roundTrips = {
            "{\"z\":1,\"a\":[true,false,null],\"m\":{\"y\":\"x\",\"b\":-2}}",
            "{\"eventName\":\"pay\",\"state\":0,\"data\":{},\"invokeId\":7}",
            "{\"text\":\"quote \\\" slash \\\\ line \\n tab \\t bell \\u0007\"}",
            "{\"n\":1.5,\"big\":9007199254740993,\"neg\":-0.25}",
        };
        for (String text : roundTrips) {
            check(text.equals(Json.write(Json.parseObject(text))), "round trip of " + text);
        }
        Map<String, Object> read = Json.parseObject("{ \"i\" : 12 , \"d\" : 1e3, \"s\": \"\\u00e9\" }");
        check(read != null && new ArrayList<>(read.keySet()).equals(List.of("i", "d", "s")), "member order");
        check(read != null && Long.valueOf(12).equals(read.get("i")), "integer text is a Long");
        check(read != null && Double.valueOf(1000).equals(read.get("d")), "exponent text is a Double");
        check(read != null && "\u00e9".equals(read.get("s")), "unicode escapes");

        // Refused: not an object, not JSON, trailing text, too deep, an integer beyond a Long.
        String[] refused = {
            "[1]", "\"text\"", "", "{", "{\"a\":1}x", "{a:1}", "{\"a\":1,}", "{\"a\":1} // note",
            "{\"a\":'b'}", "{\"a\":99999999999999999999}", "{\"a\":" + nested(513) + "}",
            "{\"a\":" + nested(100000) + "}",
        };
        for (String text : refused) {
            check(Json.parseObject(text) == null,
                    "refused: " + (text.length() > 40 ? text.substring(0, 40) + "..." : text));
        }
        check(Json.parseObject("{\"a\":" + nested(512) + "}") != null, "512 levels inside the message");

        // Written: non-finite numbers as null, other objects as their text.
        Map<String, Object> out = new LinkedHashMap<>();
        out.put("nan", Double.NaN);
        out.put("int", 3);
        out.put("float", 0.5f);
        out.put("other", new StringBuilder("sb"));
        check("{\"nan\":null,\"int\":3,\"float\":0.5,\"other\":\"sb\"}".equals(Json.write(out)),
                "written: " + Json.write(out));
        check("\"a\\\"b\"".equals(Json.quote("a\"b")), "quoted: " + Json.quote("a\"b"));

        for (String failure : failures) {
            System.err.println("FAILED: " + failure);
        }
        System.exit(failures.isEmpty() ? 0 : 1);
    }
}
