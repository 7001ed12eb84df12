package com.nimbusforge.towerfair.desktop;

import java.io.IOException;
import java.io.InputStream;
import java.io.InputStreamReader;
import java.net.InetAddress;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.security.MessageDigest;
import java.util.Map;
import java.util.Properties;
import java.util.TreeMap;

/**
 * The desktop host's settings: a properties file (UTF-8) over built-in defaults.
 *
 * market.*            pushed to the native side as the market channel's settings
 *                     (market.channel.name defaults to "dev"); mi.dianxin likewise
 * platform.*          pushed as platform facts without the prefix (platform.other_id defaults to
 *                     a stable identifier of this machine)
 * game.version        the answer to "gameVersion" (the build's version)
 * game.versionCode    the answer to "getCode"
 * pay.channel         the answer to "payChannelName" ("dev": the pay table's desktop packs)
 * pay.mode            sandbox store: approve | decline | never
 * pay.delaySeconds    sandbox store: seconds before it answers
 * ads.mode            test adverts: succeed | fail
 * ads.delaySeconds    test adverts: seconds before they answer
 * usercenter.supported  "true" when the channel has a user centre
 * usercenter.login      success | failure | cancel
 * usercenter.uid        the user id a successful login reports
 * usercenter.delaySeconds
 * back.answer         who answers the back key's "quit?": ask (a dialog) | wait | yes | no
 */
public final class HostSettings {
    private final Properties values = new Properties();

    public HostSettings() {
        values.setProperty("market.channel.name", "dev");
        values.setProperty("platform.other_id", machineId());
        values.setProperty("platform.os", "desktop");
        values.setProperty("game.version", buildVersion());
        values.setProperty("game.versionCode", "1");
        values.setProperty("pay.channel", "dev");
        values.setProperty("pay.mode", "approve");
        values.setProperty("pay.delaySeconds", "1");
        values.setProperty("ads.mode", "succeed");
        values.setProperty("ads.delaySeconds", "1");
        values.setProperty("usercenter.supported", "false");
        values.setProperty("usercenter.login", "success");
        values.setProperty("usercenter.uid", "sandbox-player");
        values.setProperty("usercenter.delaySeconds", "1");
        values.setProperty("back.answer", "ask");
    }

    public static HostSettings load(String path) {
        HostSettings settings = new HostSettings();
        if (path == null || path.isEmpty()) {
            return settings;
        }
        // Read whole before any value is taken: a file that cannot be read (a malformed unicode
        // escape, say) changes no setting, not only those after the fault.
        Properties read = new Properties();
        try (InputStreamReader in = new InputStreamReader(Files.newInputStream(Paths.get(path)),
                StandardCharsets.UTF_8)) {
            read.load(in);
        } catch (IOException | IllegalArgumentException e) {
            HostLog.line("settings: cannot read " + path + " (" + e.getMessage() + "); defaults kept");
            return settings;
        }
        for (String key : read.stringPropertyNames()) {
            settings.values.setProperty(key, read.getProperty(key));
        }
        return settings;
    }

    public String get(String key) {
        return values.getProperty(key, "");
    }

    public void set(String key, String value) {
        values.setProperty(key, value);
    }

    public int getInt(String key, int fallback) {
        try {
            return Integer.parseInt(get(key).trim());
        } catch (NumberFormatException e) {
            return fallback;
        }
    }

    /** The market channel's settings, in key order. */
    public Map<String, String> market() {
        Map<String, String> out = new TreeMap<>();
        for (String key : values.stringPropertyNames()) {
            if (key.startsWith("market.") || key.equals("mi.dianxin")) {
                out.put(key, values.getProperty(key));
            }
        }
        return out;
    }

    /** The platform facts, without the "platform." prefix. */
    public Map<String, String> platform() {
        Map<String, String> out = new TreeMap<>();
        for (String key : values.stringPropertyNames()) {
            if (key.startsWith("platform.")) {
                out.put(key.substring("platform.".length()), values.getProperty(key));
            }
        }
        return out;
    }

    /** The build's version, stamped into the host's jar. */
    static String buildVersion() {
        try (InputStream in = HostSettings.class.getResourceAsStream("/bazaarium-version.properties")) {
            if (in != null) {
                Properties p = new Properties();
                p.load(in);
                return p.getProperty("version", "0.0.0");
            }
        } catch (IOException e) {
            // fall through
        }
        return "0.0.0";
    }

    /** A stable identifier of this machine: its machine id, else a digest of host and user. */
    static String machineId() {
        for (String file : new String[] {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
            try {
                String id = new String(Files.readAllBytes(Path.of(file)), StandardCharsets.UTF_8).trim();
                if (!id.isEmpty()) {
                    return id;
                }
            } catch (IOException e) {
                // try the next one
            }
        }
        String seed = System.getProperty("user.name", "");
        try {
            seed = InetAddress.getLocalHost().getHostName() + "/" + seed;
        } catch (IOException e) {
            // the user name alone
        }
        try {
            byte[] digest = MessageDigest.getInstance("SHA-256").digest(seed.getBytes(StandardCharsets.UTF_8));
            StringBuilder hex = new StringBuilder();
            for (int i = 0; i < 16; i++) {
                hex.append(String.format("%02x", digest[i]));
            }
            return hex.toString();
        } catch (java.security.NoSuchAlgorithmException e) {
            return seed;
        }
    }
}
