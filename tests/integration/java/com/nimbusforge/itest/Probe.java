package com.nimbusforge.itest;

/** Drives the native library's components (see probe/Probe.cpp). */
final class Probe {
    private Probe() {}

    static native String take();
    static native void ask(String event, String dataJson);
    static native void tell(String event);
    static native void askSync(String event);
    static native void echo(String event);
    static native void pay(String productId, double price);
    static native String channelName();
    static native String marketName();
    static native String deviceUUID();
    static native String writablePath();
    static native void listenUserCenter();
    static native void showLogin();
    static native void logout();
    static native void isLogin();
    static native void viewServices(String message);
    static native void gameState();
    static native void commander(String baseUrl);
    static native void buyDiamonds();
    static native void ui(String command);
    static native void cheat(String command);
    static native void shopState(int achievementType);
}
