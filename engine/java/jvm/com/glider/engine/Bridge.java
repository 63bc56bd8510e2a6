package com.glider.engine;

/** The Java side's road into the engine. The engine registers the native method when it starts. */
public final class Bridge {
    /**
     * Posts {@code text} to the method {@code method} of the scene object named {@code objectName}.
     * Safe from any thread; the engine delivers it on its main thread at the start of the next frame.
     */
    public static native void sendMessage(String objectName, String method, String text);

    private Bridge() {}
}
