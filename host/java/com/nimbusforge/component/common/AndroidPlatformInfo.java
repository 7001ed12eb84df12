package com.nimbusforge.component.common;

/** Pushes platform facts (such as "other_id") into the native library. */
public final class AndroidPlatformInfo {
    private AndroidPlatformInfo() {}

    public static native void setInfo(String key, String value);
}
