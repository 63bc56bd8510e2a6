package com.glider.engine;

import java.lang.reflect.Field;
import java.nio.charset.StandardCharsets;

/**
 * Run once at build time to list the classes the embedded VM loads, for the class-data archive
 * beside the host's jar: it walks the same road the engine takes through the bridge (the start
 * class, the activity field read by reflection, strings converted as UTF-8, the platform
 * information, one request with its scheduled answer); the process ends before the answer is due
 * (delivering it would need the engine's native method).
 * Usage: java -cp glider-host.jar com.glider.engine.ArchiveTraining com.glider.host.ReferenceHost
 */
public final class ArchiveTraining {
    private ArchiveTraining() {}

    public static void main(String[] args) throws Exception {
        ClassLoader loader = Bridge.class.getClassLoader();
        Class<?> start = Class.forName(args[0], true, loader);
        start.getMethod("start").invoke(null);
        Class<?> player = Class.forName("com.glider.engine.Player", true, loader);
        Field field = player.getField("currentActivity");
        Object activity = field.get(null);
        if (activity != null && !field.getType().isPrimitive()) {
            Object info = activity.getClass().getMethod("getInfo").invoke(activity);
            byte[] bytes = String.valueOf(info).getBytes(StandardCharsets.UTF_8);
            activity.getClass().getMethod("SendVelaMessageToPlatform", int.class, String.class).invoke(activity, 301, null);
            System.out.println(activity.getClass().getName() + " " + new String(bytes, StandardCharsets.UTF_8).length());
        }
        System.exit(0);
    }
}
