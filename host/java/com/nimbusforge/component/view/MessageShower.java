package com.nimbusforge.component.view;

import com.nimbusforge.towerfair.desktop.HostLog;
import java.util.Map;

/** Toasts. The desktop host writes them to its log. */
public final class MessageShower {
    private MessageShower() {}

    public static void showToastMessage(Map<String, String> args) {
        HostLog.line("toast: " + args.get("message"));
    }
}
