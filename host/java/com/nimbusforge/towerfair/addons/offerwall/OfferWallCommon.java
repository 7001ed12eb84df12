package com.nimbusforge.towerfair.addons.offerwall;

import com.nimbusforge.towerfair.desktop.HostLog;

/** The offer wall. The desktop host has none: it logs the calls and never reports points. */
public final class OfferWallCommon {
    private OfferWallCommon() {}

    public static void consumeAllBalance() {
        HostLog.line("offer wall: consume all balance");
    }

    public static void openWall(String userId) {
        HostLog.line("offer wall: open for " + userId);
    }

    public static native void consumePoints(int points);
}
