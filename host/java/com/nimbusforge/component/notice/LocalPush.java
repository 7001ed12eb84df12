package com.nimbusforge.component.notice;

import com.nimbusforge.towerfair.desktop.HostLog;
import java.util.Map;

/** Local notifications. The desktop host writes them to its log. */
public final class LocalPush {
    private LocalPush() {}

    public static void addPushTask(Map<String, String> args) {
        HostLog.line("push: title=" + args.get("title") + " info=" + args.get("info") + " time="
                + args.get("time"));
    }

    public static void addAlarmTask(Map<String, String> args) {
        HostLog.line("alarm: title=" + args.get("title") + " info=" + args.get("info") + " time="
                + args.get("time"));
    }

    public static void cancelAll(Map<String, String> args) {
        HostLog.line("push: cancel all");
    }
}
