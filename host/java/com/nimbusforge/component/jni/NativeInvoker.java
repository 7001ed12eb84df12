package com.nimbusforge.component.jni;

import com.nimbusforge.towerfair.desktop.HostLog;
import com.nimbusforge.towerfair.desktop.Json;
import java.nio.charset.StandardCharsets;
import java.util.Collections;
import java.util.LinkedHashMap;
import java.util.Map;
import java.util.concurrent.ConcurrentHashMap;
import java.util.concurrent.atomic.AtomicInteger;

/**
 * The Java half of the JSON event bridge. Every message is one object {"eventName", "state",
 * "data", "invokeId"} of at most 4095 bytes of UTF-8.
 */
public final class NativeInvoker {
    public static final int MAX_MESSAGE_BYTES = 4095;

    /** One request of the native side, and the way to answer it. */
    public interface Answer {
        void send(Map<String, Object> data);
    }

    /** Handles a native asynchronous request; answers through {@code answer} or not at all. */
    public interface AsyncHandler {
        void handle(Map<String, Object> data, Answer answer);
    }

    /** Handles a native synchronous request; returns its plain-text result, or null. */
    public interface SyncHandler {
        String handle(Map<String, Object> data);
    }

    /** Receives the native answer to a Java request: data is null when the state is not 0. */
    public interface Listener {
        void onAnswer(int state, Map<String, Object> data);
    }

    /** Sees every message that crosses the bridge (tests, traces). */
    public interface Tap {
        void message(String direction, String text);
    }

    private static final NativeInvoker INSTANCE = new NativeInvoker();

    private final Map<String, AsyncHandler> asyncHandlers = new ConcurrentHashMap<>();
    private final Map<String, SyncHandler> syncHandlers = new ConcurrentHashMap<>();
    private final Map<Integer, Listener> pending = new ConcurrentHashMap<>();
    private final AtomicInteger nextId = new AtomicInteger(0);
    private volatile Tap tap;

    private NativeInvoker() {}

    public static NativeInvoker getInstance() {
        return INSTANCE;
    }

    public void setAsyncHandler(String eventName, AsyncHandler handler) {
        asyncHandlers.put(eventName, handler);
    }

    public void setSyncHandler(String eventName, SyncHandler handler) {
        syncHandlers.put(eventName, handler);
    }

    public void setTap(Tap value) {
        tap = value;
    }

    public static String format(String eventName, int state, Map<String, Object> data, int invokeId) {
        return "{\"eventName\":" + Json.quote(eventName) + ",\"state\":" + state + ",\"data\":"
                + Json.write(data == null ? Collections.emptyMap() : data) + ",\"invokeId\":"
                + invokeId + "}";
    }

    public static boolean fits(String message) {
        return message.getBytes(StandardCharsets.UTF_8).length <= MAX_MESSAGE_BYTES;
    }

    private void trace(String direction, String text) {
        Tap t = tap;
        if (t != null) {
            t.message(direction, text);
        }
    }

    // ---- called by the native library --------------------------------------------------------

    /** A native asynchronous request (on the native main thread: never block here). */
    public void invokeAsyncByCpp(String message) {
        trace("cpp->java async", message);
        Map<String, Object> request = Json.parseObject(message);
        if (request == null) {
            HostLog.line("bridge: native request is not JSON: " + message);
            return;
        }
        String name = String.valueOf(request.get("eventName"));
        int invokeId = intOf(request.get("invokeId"), 0);
        AsyncHandler handler = asyncHandlers.get(name);
        if (handler == null) {
            HostLog.line("bridge: no handler for native event " + name);
            return;
        }
        Map<String, Object> data = objectOf(request.get("data"));
        handler.handle(data, answer -> {
            String text = format(name, 0, answer, invokeId);
            if (!fits(text)) {
                HostLog.line("bridge: answer to " + name + " is longer than 4095 bytes; sent as failed");
                text = format(name, 1, null, invokeId);
            }
            trace("java->cpp answer", text);
            cppInvokeJavaAsyncCallback(text);
        });
    }

    /** A native synchronous request: the plain-text result, or null. */
    public String invokeSyncByCpp(String message) {
        trace("cpp->java sync", message);
        Map<String, Object> request = Json.parseObject(message);
        if (request == null) {
            return null;
        }
        SyncHandler handler = syncHandlers.get(String.valueOf(request.get("eventName")));
        return handler == null ? null : handler.handle(objectOf(request.get("data")));
    }

    /** The native answer to a Java request. */
    public void invokeCppAsyncCallback(String message) {
        trace("cpp->java answer", message);
        Map<String, Object> answer = Json.parseObject(message);
        if (answer == null) {
            HostLog.line("bridge: native answer is not JSON: " + message);
            return;
        }
        Listener listener = pending.remove(intOf(answer.get("invokeId"), 0));
        if (listener != null) {
            int state = intOf(answer.get("state"), 1);
            listener.onAnswer(state, state == 0 ? objectOf(answer.get("data")) : null);
        }
    }

    // ---- Java requests to the native side ----------------------------------------------------

    /** Sends a request; the listener (may be null) gets the answer on a native thread. */
    public int send(String eventName, Map<String, Object> data, Listener listener) {
        int invokeId = nextId.incrementAndGet();
        String text = format(eventName, 0, data, invokeId);
        if (!fits(text)) {
            HostLog.line("bridge: request " + eventName + " is longer than 4095 bytes; not sent");
            if (listener != null) {
                listener.onAnswer(1, null);
            }
            return invokeId;
        }
        if (listener != null) {
            pending.put(invokeId, listener);
        }
        trace("java->cpp async", text);
        javaInvokeCppAsync(text);
        return invokeId;
    }

    /** Sends a raw message text as it is (tests of the native side's parsing). */
    public void sendRaw(String text) {
        trace("java->cpp async", text);
        javaInvokeCppAsync(text);
    }

    public String sendSync(String eventName, Map<String, Object> data) {
        return javaInvokeCppSync(format(eventName, 0, data, nextId.incrementAndGet()));
    }

    public static Map<String, Object> data(Object... pairs) {
        Map<String, Object> map = new LinkedHashMap<>();
        for (int i = 0; i + 1 < pairs.length; i += 2) {
            map.put(String.valueOf(pairs[i]), pairs[i + 1]);
        }
        return map;
    }

    @SuppressWarnings("unchecked")
    private static Map<String, Object> objectOf(Object value) {
        return value instanceof Map ? (Map<String, Object>) value : new LinkedHashMap<>();
    }

    private static int intOf(Object value, int fallback) {
        return value instanceof Long ? (int) (long) (Long) value : fallback;
    }

    public static native void javaInvokeCppAsync(String message);

    public static native String javaInvokeCppSync(String message);

    public static native void cppInvokeJavaAsyncCallback(String message);
}
