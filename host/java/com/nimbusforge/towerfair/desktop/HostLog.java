package com.nimbusforge.towerfair.desktop;

import java.io.FileOutputStream;
import java.io.IOException;
import java.io.OutputStreamWriter;
import java.io.PrintWriter;
import java.nio.charset.StandardCharsets;
import java.time.Instant;

/**
 * The host's log: one line per event the desktop host handles (toasts, the browser, local push,
 * store and advert decisions), to standard error and to host.log in the writable directory.
 */
public final class HostLog {
    private static PrintWriter file;

    private HostLog() {}

    public static synchronized void open(String path) {
        try {
            file = new PrintWriter(new OutputStreamWriter(new FileOutputStream(path, true),
                    StandardCharsets.UTF_8), true);
        } catch (IOException e) {
            System.err.println("host: cannot open the host log " + path + ": " + e.getMessage());
        }
    }

    public static synchronized void line(String text) {
        String line = Instant.now() + " host: " + text;
        System.err.println(line);
        if (file != null) {
            file.println(line);
        }
    }
}
