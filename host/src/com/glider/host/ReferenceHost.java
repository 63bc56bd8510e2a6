package com.glider.host;

import com.glider.engine.Player;
import java.io.File;
import java.io.FileDescriptor;
import java.io.FileOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.PrintStream;
import java.net.URISyntaxException;
import java.net.URL;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.security.CodeSource;
import java.util.zip.ZipEntry;
import java.util.zip.ZipFile;

/**
 * The desktop stand-in for the Android host application. The engine calls {@link #start()} once its
 * VM is up; it reads the configuration named by the system property glider.host.config (or the one
 * built into the jar) and puts the activity into {@link Player#currentActivity}.
 */
public final class ReferenceHost {
    public static final String CONFIG_PROPERTY = "glider.host.config";
    private static final String BUILT_IN = "host-config.json";
    private static final PrintStream OUT =
            new PrintStream(new FileOutputStream(FileDescriptor.err), true, StandardCharsets.UTF_8);
    private static HostActivity activity;

    private ReferenceHost() {}

    /** Installs the activity; a second call changes nothing. Throws when the configuration is bad. */
    public static synchronized void start() throws IOException {
        if (activity != null) return;
        String path = System.getProperty(CONFIG_PROPERTY);
        String source;
        String text;
        if (path == null || path.isEmpty()) {
            source = "built-in " + BUILT_IN;
            text = readBuiltIn();
            if (text == null) throw new IOException("host configuration " + source + " is missing from the jar");
        } else {
            source = path;
            try {
                text = Files.readString(Path.of(path), StandardCharsets.UTF_8);
            } catch (IOException e) {
                throw new IOException("host configuration " + path + " could not be read: " + e, e);
            }
        }
        HostConfig config;
        try {
            config = HostConfig.parse(text);
        } catch (IllegalArgumentException e) {
            throw new IllegalArgumentException("host configuration " + source + ": " + e.getMessage(), e);
        }
        activity = new HostActivity(config);
        Player.currentActivity = activity;
        log("started with " + source + ", channel " + config.channel + ", " + config.servertype);
    }

    /**
     * The built-in configuration's text, or null when it is missing. Read straight from the jar this
     * class was loaded from: the class loader's resource road (a URL and its connection) costs four
     * times as much in the interpreting VM, before the host can answer. Classes not loaded from a
     * jar file take that road.
     */
    private static String readBuiltIn() throws IOException {
        CodeSource code = ReferenceHost.class.getProtectionDomain().getCodeSource();
        URL where = code == null ? null : code.getLocation();
        if (where != null && "file".equals(where.getProtocol()) && where.getPath().endsWith(".jar")) {
            File jar;
            try {
                jar = new File(where.toURI());
            } catch (URISyntaxException | IllegalArgumentException e) {
                jar = null;
            }
            if (jar != null) {
                try (ZipFile zip = new ZipFile(jar)) {
                    ZipEntry entry = zip.getEntry(ReferenceHost.class.getPackageName().replace('.', '/') + "/" + BUILT_IN);
                    if (entry == null) return null;
                    try (InputStream in = zip.getInputStream(entry)) {
                        return new String(in.readAllBytes(), StandardCharsets.UTF_8);
                    }
                }
            }
        }
        try (InputStream in = ReferenceHost.class.getResourceAsStream(BUILT_IN)) {
            return in == null ? null : new String(in.readAllBytes(), StandardCharsets.UTF_8);
        }
    }

    /** Every request the activity received, oldest first: [{"iMsgId":301,"strJson":null}, ...]. */
    public static synchronized String receivedRequests() {
        return activity == null ? "[]" : activity.receivedJson();
    }

    /** What is wrong with a configuration text, or "" when it is sound. */
    public static String configError(String text) {
        try {
            HostConfig.parse(text == null ? "" : text);
            return "";
        } catch (IllegalArgumentException e) {
            return e.getMessage();
        }
    }

    /**
     * Replaces the running host's configuration with {@code text}; answers already scheduled keep
     * theirs. Returns "" when applied, else what is wrong (the configuration stays as it was).
     */
    public static synchronized String reconfigure(String text) {
        if (activity == null) return "the host has not started";
        HostConfig config;
        try {
            config = HostConfig.parse(text == null ? "" : text);
        } catch (IllegalArgumentException e) {
            return e.getMessage();
        }
        activity.setConfig(config);
        log("reconfigured, channel " + config.channel + ", " + config.servertype);
        return "";
    }

    /** How many of the oldest requests left the bounded record (see HostActivity.MAX_RECORDED). */
    public static synchronized String droppedRequestRecords() {
        return Long.toString(activity == null ? 0 : activity.droppedRecords());
    }

    /** Forgets the requests received so far. */
    public static synchronized void clearReceivedRequests() {
        if (activity != null) activity.clearReceived();
    }

    static void log(String line) {
        OUT.println("[host] " + line);
    }
}
