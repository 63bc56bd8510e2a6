package com.glider.host;

import com.glider.engine.Bridge;
import java.util.ArrayDeque;
import java.util.concurrent.ScheduledExecutorService;
import java.util.concurrent.ScheduledThreadPoolExecutor;
import java.util.concurrent.ThreadFactory;
import java.util.concurrent.TimeUnit;

/**
 * The activity the game talks to: numbered requests in, answers out through the engine's
 * send-message service from a timer thread, as the real host answers from its SDKs' threads.
 */
public final class HostActivity {
    /** Where answers go: the game's receiver object and its entry point. */
    static final String RECEIVER = "VelaGameObject4Platform";
    static final String RECEIVER_METHOD = "OnMessageFromPlatform2Vela";

    private volatile HostConfig config;
    private final ScheduledExecutorService timer;
    /** The record keeps the most recent requests only: a long run must not grow it without bound. */
    static final int MAX_RECORDED = 1000;

    private final ArrayDeque<String> received = new ArrayDeque<>();  // JSON objects, guarded by itself
    private long droppedRecords;  // guarded by received

    HostActivity(HostConfig config) {
        this.config = config;
        // One thread: answers due at the same moment leave in the order they were requested.
        ScheduledThreadPoolExecutor t = new ScheduledThreadPoolExecutor(1, new AnswerThreads());
        t.setRemoveOnCancelPolicy(true);
        this.timer = t;
    }

    // Named classes rather than lambdas: a lambda would bring the VM's whole invokedynamic machinery
    // (some 80 classes) into every start of the game.
    private static final class AnswerThreads implements ThreadFactory {
        @Override
        public Thread newThread(Runnable r) {
            Thread thread = new Thread(r, "glider-host-answers");
            thread.setDaemon(true);
            return thread;
        }
    }

    private static final class Delivery implements Runnable {
        private final String reply;

        Delivery(String reply) {
            this.reply = reply;
        }

        @Override
        public void run() {
            deliver(reply);
        }
    }

    /** A numbered request with an optional JSON payload (null in every request the game makes). */
    public void SendVelaMessageToPlatform(int iMsgId, String strJson) {
        String entry = "{\"iMsgId\":" + iMsgId + ",\"strJson\":" + (strJson == null ? "null" : Json.quote(strJson)) + "}";
        synchronized (received) {
            received.addLast(entry);
            while (received.size() > MAX_RECORDED) {
                received.removeFirst();
                ++droppedRecords;
            }
        }
        ReferenceHost.log("request " + iMsgId + " " + (strJson == null ? "null" : strJson));
        HostConfig.Answer a = config.answerFor(iMsgId);
        if (a.shows() != null) ReferenceHost.log("shows " + a.shows() + " for request " + iMsgId);
        if (!a.answer()) return;
        String reply = "{\"iMsgId\":" + iMsgId + ",\"iPararm1\":" + a.iPararm1() + "}";
        for (int k = 1; k <= a.times(); ++k)
            timer.schedule(new Delivery(reply), a.delayMs() * k, TimeUnit.MILLISECONDS);
    }

    /** The platform information: "mServertype", "mChannel", "mCompany", "mQQ". */
    public String getInfo() {
        ReferenceHost.log("getInfo");
        return config.infoJson();
    }

    void setConfig(HostConfig config) {
        this.config = config;
    }

    /** Every request received so far, oldest first, as a JSON array of {"iMsgId":..,"strJson":..}. */
    String receivedJson() {
        synchronized (received) {
            return "[" + String.join(",", received) + "]";
        }
    }

    void clearReceived() {
        synchronized (received) {
            received.clear();
            droppedRecords = 0;
        }
    }

    /** How many of the oldest requests left the record to keep it bounded. */
    long droppedRecords() {
        synchronized (received) {
            return droppedRecords;
        }
    }

    private static void deliver(String reply) {
        try {
            Bridge.sendMessage(RECEIVER, RECEIVER_METHOD, reply);
            ReferenceHost.log("answer " + reply);
        } catch (Throwable t) {
            // The timer thread must survive a failed delivery to send the later answers.
            ReferenceHost.log("answer " + reply + " not delivered: " + t);
        }
    }
}
