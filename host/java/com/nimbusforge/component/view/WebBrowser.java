package com.nimbusforge.component.view;

import com.nimbusforge.towerfair.desktop.HostLog;
import java.util.Map;

/** The external web browser. The desktop host writes the address to its log. */
public final class WebBrowser {
    private WebBrowser() {}

    public static void showWebBrowser(Map<String, String> args) {
        HostLog.line("browser: " + args.get("url"));
    }
}
