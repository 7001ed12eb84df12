package com.nimbusforge.component.marketchannel;

import java.util.Map;

/** Pushes the market channel's settings into the native library, once per setting. */
public final class MarketChannelJniIniter {
    private MarketChannelJniIniter() {}

    public static void setupAll(Map<String, String> settings) {
        for (Map.Entry<String, String> e : settings.entrySet()) {
            setupConfig(e.getKey(), e.getValue());
        }
    }

    public static native void setupConfig(String key, String value);
}
