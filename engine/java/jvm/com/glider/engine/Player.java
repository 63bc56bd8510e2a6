package com.glider.engine;

/**
 * The engine's player class. The host application puts its activity here before the game asks for
 * it; the game reads the field once and keeps the object.
 */
public final class Player {
    /** The host's activity: offers SendVelaMessageToPlatform(int, String) and getInfo(). */
    public static volatile Object currentActivity;

    private Player() {}
}
