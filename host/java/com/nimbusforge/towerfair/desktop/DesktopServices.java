package com.nimbusforge.towerfair.desktop;

import com.nimbusforge.component.jni.NativeInvoker;
import com.nimbusforge.towerfair.TowerFair;
import java.nio.file.Path;
import java.util.Map;
import java.util.concurrent.Executors;
import java.util.concurrent.ScheduledExecutorService;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.atomic.AtomicBoolean;
import java.util.concurrent.atomic.AtomicInteger;

/**
 * The desktop host's answers to the native side's events: a sandbox store (which keeps each
 * approved purchase until the game acknowledges it, {@link SandboxStore}), test adverts, a
 * sandbox login and the small events. Native requests arrive on the native main thread; every
 * delayed answer is sent from this host's own worker thread, so the frame loop never waits.
 */
public final class DesktopServices {
    private final HostSettings settings;
    private final ScheduledExecutorService worker = Executors.newSingleThreadScheduledExecutor(r -> {
        Thread t = new Thread(r, "host-services");
        t.setDaemon(true);
        return t;
    });
    private final AtomicInteger trades = new AtomicInteger(0);
    private final AtomicBoolean loggedIn = new AtomicBoolean(false);
    private final QuitPrompt quitPrompt;
    private final SandboxStore store;

    public DesktopServices(HostSettings settings) {
        this(settings, null);
    }

    /** {@code storeDirectory} holds the sandbox store's book of purchases (null: memory only). */
    public DesktopServices(HostSettings settings, Path storeDirectory) {
        this.settings = settings;
        this.quitPrompt = new QuitPrompt(settings, TowerFair::nativeQuitAsked);
        this.store = new SandboxStore(storeDirectory);
    }

    public void shutdown() {
        worker.shutdownNow();
    }

    private void later(int seconds, Runnable task) {
        worker.schedule(task, Math.max(0, seconds), TimeUnit.SECONDS);
    }

    public void install() {
        NativeInvoker bridge = NativeInvoker.getInstance();

        bridge.setSyncHandler("gameVersion", data -> settings.get("game.version"));
        bridge.setSyncHandler("payChannelName", data -> settings.get("pay.channel"));
        bridge.setSyncHandler("userCenterIsSupport", data -> settings.get("usercenter.supported"));
        bridge.setSyncHandler("userCenterIsLogin", data -> loggedIn.get() ? "true" : "false");

        bridge.setAsyncHandler("componentSync", (data, answer) -> {
            HostLog.line("native components are ready");
            if ("true".equals(settings.get("usercenter.supported"))) {
                later(0, () -> bridge.send("userCenterOnInited", NativeInvoker.data("isSuccess", "true"), null));
            }
        });
        bridge.setAsyncHandler("payPay", this::pay);
        bridge.setAsyncHandler("payPending", (data, answer) -> later(0, () -> answer.send(store.pendingAnswer())));
        bridge.setAsyncHandler("payAcknowledge", (data, answer) -> later(0, () -> {
            String tradeId = String.valueOf(data.get("tradeId"));
            boolean done = store.acknowledge(tradeId);
            HostLog.line("sandbox store: " + tradeId + (done ? " acknowledged" : " not acknowledged"));
            answer.send(NativeInvoker.data("isSuccess", done ? "true" : "false"));
        }));
        bridge.setAsyncHandler("showAds", (data, answer) -> advert("showAds", answer));
        bridge.setAsyncHandler("showVideoAds", (data, answer) -> advert("showVideoAds", answer));
        bridge.setAsyncHandler("getCode", (data, answer) -> later(0, () -> answer.send(
                NativeInvoker.data("versionCode", (long) settings.getInt("game.versionCode", 1)))));
        bridge.setAsyncHandler("autoUpdate", (data, answer) -> later(0, () -> answer.send(
                NativeInvoker.data("isSuccess", "false", "msg", "no updates on the desktop", "extMsg", ""))));
        bridge.setAsyncHandler("checkRewards", (data, answer) -> later(0, () -> answer.send(
                NativeInvoker.data("isSuccess", "false", "msg", "no rewards on the desktop", "extMsg", ""))));
        bridge.setAsyncHandler("downloadApk", (data, answer) -> HostLog.line("download apk: not on the desktop"));
        bridge.setAsyncHandler("moreGames", (data, answer) -> HostLog.line("more games"));
        bridge.setAsyncHandler("backClick", (data, answer) -> quitPrompt.back());
        bridge.setAsyncHandler("hostWords", (data, answer) -> {
            quitPrompt.setWords(word(data, "quitTitle"), word(data, "yes"), word(data, "no"));
            HostLog.line("host words: " + word(data, "language") + ", quit question \"" + quitPrompt.title() + "\"");
        });
        bridge.setAsyncHandler("userCenterShowLogin", (data, answer) -> login());
        bridge.setAsyncHandler("userCenterLogout", (data, answer) -> later(0, () -> {
            loggedIn.set(false);
            HostLog.line("user centre: logged out");
            bridge.send("userCenterOnLogout", null, null);
        }));
    }

    private static String word(Map<String, Object> data, String name) {
        Object value = data == null ? null : data.get(name);
        return value instanceof String ? (String) value : null;
    }

    private void pay(Map<String, Object> data, NativeInvoker.Answer answer) {
        String mode = settings.get("pay.mode");
        String tradeId = String.valueOf(data.get("tradeId"));
        String productId = String.valueOf(data.get("productId"));
        String outerTid = "SANDBOX-" + System.currentTimeMillis() + "-" + trades.incrementAndGet();
        HostLog.line("sandbox store: " + tradeId + " " + productId + " price "
                + data.get("price") + " -> " + mode);
        if ("never".equals(mode)) {
            return;
        }
        boolean approve = "approve".equals(mode);
        later(settings.getInt("pay.delaySeconds", 0), () -> {
            // As a real store does: the approval is on the disk before the game hears of it.
            if (approve && !store.approve(tradeId, productId, outerTid)) {
                answer.send(NativeInvoker.data("isSuccess", "false",
                        "msg", "the sandbox store could not record the purchase", "outerTid", ""));
                return;
            }
            if (approve) {
                HostLog.line("sandbox store: " + tradeId + " approved");
            }
            answer.send(NativeInvoker.data(
                    "isSuccess", approve ? "true" : "false",
                    "msg", approve ? "paid in the sandbox store" : "declined by the sandbox store",
                    "outerTid", approve ? outerTid : ""));
        });
    }

    private void advert(String kind, NativeInvoker.Answer answer) {
        boolean succeed = "succeed".equals(settings.get("ads.mode"));
        HostLog.line("test advert: " + kind + " -> " + (succeed ? "shown" : "failed"));
        later(settings.getInt("ads.delaySeconds", 0), () -> answer.send(NativeInvoker.data(
                "isSuccess", succeed ? "true" : "false",
                "msg", succeed ? "test advert shown" : "no test advert",
                "extMsg", kind)));
    }

    private void login() {
        NativeInvoker bridge = NativeInvoker.getInstance();
        String outcome = settings.get("usercenter.login");
        HostLog.line("user centre: login -> " + outcome);
        later(settings.getInt("usercenter.delaySeconds", 0), () -> {
            switch (outcome) {
                case "success":
                    loggedIn.set(true);
                    bridge.send("userCenterOnLogin", NativeInvoker.data("uid", settings.get("usercenter.uid")), null);
                    break;
                case "cancel":
                    bridge.send("userCenterOnLoginCancel", null, null);
                    break;
                default:
                    bridge.send("userCenterOnLoginError", NativeInvoker.data("msg", "sandbox login failed"), null);
            }
        });
    }
}
