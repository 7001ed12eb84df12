package com.nimbusforge.towerfair;

/** Delivers the result of a map-taking host call back to the native side. */
public final class QNJniHelper {
    private QNJniHelper() {}

    public static native void cb(String result);
}
