package com.glider.host;

import java.util.HashMap;
import java.util.Map;
import java.util.Set;

/**
 * What the reference host answers. The configuration is a JSON object:
 *
 * <pre>
 * {
 *   "platform": {"mServertype": "public_server", "mChannel": 3, "mCompany": "...", "mQQ": "..."},
 *   "answers": {
 *     "301": {"answer": true, "iPararm1": 1, "delayMs": 50},
 *     "305": {"answer": true, "iPararm1": 1, "delayMs": 50, "times": 2},
 *     "303": {"answer": false, "shows": "banner"},
 *     "306": {"answer": false},
 *     "default": {"answer": false}
 *   }
 * }
 * </pre>
 *
 * "platform" is the reply to getInfo. "answers" maps request ids (decimal, negative allowed) to
 * whether the host answers, with which result code, after how many milliseconds, and how often
 * ("times", default 1; each repeat another delayMs later, to play a duplicate answer); "shows" names
 * what the host puts on screen for the request (a banner or native advert that a store build shows
 * without answering: the game handles no answer for those events). "default" covers every id not
 * listed (no answer when it is absent). Any object may carry a "note" string; every
 * other unknown key is an error, so a misspelt key is never silently ignored.
 */
final class HostConfig {
    /** One request id's answer; {@code iPararm1} and {@code delayMs} matter only when answering. */
    record Answer(boolean answer, int iPararm1, long delayMs, int times, String shows) {}

    private static final Answer SILENT = new Answer(false, 0, 0, 0, null);

    final String servertype;
    final int channel;
    final String company;
    final String qq;
    private final Map<Integer, Answer> answers;
    private final Answer fallback;

    private HostConfig(String servertype, int channel, String company, String qq, Map<Integer, Answer> answers,
                       Answer fallback) {
        this.servertype = servertype;
        this.channel = channel;
        this.company = company;
        this.qq = qq;
        this.answers = answers;
        this.fallback = fallback;
    }

    Answer answerFor(int requestId) {
        return answers.getOrDefault(requestId, fallback);
    }

    /** The getInfo reply: the four platform keys with their JSON types. */
    String infoJson() {
        return "{\"mServertype\":" + Json.quote(servertype) + ",\"mChannel\":" + channel + ",\"mCompany\":"
                + Json.quote(company) + ",\"mQQ\":" + Json.quote(qq) + "}";
    }

    /** Parses and checks a configuration; the exception's message says what is wrong and where. */
    static HostConfig parse(String text) {
        Map<String, Object> root = object(Json.parse(text), "the configuration");
        allowOnly(root, "the configuration", Set.of("platform", "answers"));
        Map<String, Object> platform = object(required(root, "platform", "the configuration"), "\"platform\"");
        allowOnly(platform, "\"platform\"", Set.of("mServertype", "mChannel", "mCompany", "mQQ"));
        String servertype = string(platform, "mServertype");
        int channel = integer(platform, "mChannel", "\"platform\"");
        String company = string(platform, "mCompany");
        String qq = string(platform, "mQQ");

        Map<String, Object> list = object(required(root, "answers", "the configuration"), "\"answers\"");
        Map<Integer, Answer> answers = new HashMap<>();
        Answer fallback = SILENT;
        for (Map.Entry<String, Object> e : list.entrySet()) {
            String key = e.getKey();
            if (key.equals("note")) {
                continue;
            }
            String where = "answer \"" + key + "\"";
            Answer a = answer(object(e.getValue(), where), where);
            if (key.equals("default")) {
                fallback = a;
                continue;
            }
            int id;
            try {
                id = Integer.parseInt(key);
            } catch (NumberFormatException ex) {
                throw new IllegalArgumentException("\"answers\" key \"" + key
                        + "\" is neither a request id nor \"default\"");
            }
            answers.put(id, a);
        }
        return new HostConfig(servertype, channel, company, qq, answers, fallback);
    }

    private static Answer answer(Map<String, Object> o, String where) {
        allowOnly(o, where, Set.of("answer", "iPararm1", "delayMs", "times", "shows"));
        Object flag = required(o, "answer", where);
        if (!(flag instanceof Boolean answer)) throw new IllegalArgumentException(where + ": \"answer\" must be true or false");
        String shows = null;
        if (o.containsKey("shows")) {
            if (!(o.get("shows") instanceof String text) || text.isEmpty())
                throw new IllegalArgumentException(where + ": \"shows\" must be a non-empty string");
            shows = text;
        }
        if (!answer) return shows == null ? SILENT : new Answer(false, 0, 0, 0, shows);
        int code = integer(o, "iPararm1", where);
        long delay = 0;
        if (o.containsKey("delayMs")) {
            delay = integer(o, "delayMs", where);
            if (delay < 0) throw new IllegalArgumentException(where + ": \"delayMs\" must not be negative");
        }
        int times = 1;
        if (o.containsKey("times")) {
            times = integer(o, "times", where);
            if (times < 1 || times > 10) throw new IllegalArgumentException(where + ": \"times\" must be 1 to 10");
        }
        return new Answer(true, code, delay, times, shows);
    }

    @SuppressWarnings("unchecked")
    private static Map<String, Object> object(Object v, String what) {
        if (!(v instanceof Map)) throw new IllegalArgumentException(what + " must be a JSON object");
        return (Map<String, Object>) v;
    }

    private static Object required(Map<String, Object> o, String key, String where) {
        if (!o.containsKey(key)) throw new IllegalArgumentException(where + ": \"" + key + "\" is missing");
        return o.get(key);
    }

    private static void allowOnly(Map<String, Object> o, String where, Set<String> keys) {
        for (Map.Entry<String, Object> e : o.entrySet()) {
            if (e.getKey().equals("note")) {
                if (!(e.getValue() instanceof String)) throw new IllegalArgumentException(where + ": \"note\" must be a string");
                continue;
            }
            if (!keys.contains(e.getKey())) throw new IllegalArgumentException(where + ": unknown key \"" + e.getKey() + "\"");
        }
    }

    private static String string(Map<String, Object> o, String key) {
        Object v = required(o, key, "\"platform\"");
        if (!(v instanceof String s)) throw new IllegalArgumentException("\"platform\": \"" + key + "\" must be a string");
        return s;
    }

    private static int integer(Map<String, Object> o, String key, String where) {
        Object v = required(o, key, where);
        if (!(v instanceof Long n) || n < Integer.MIN_VALUE || n > Integer.MAX_VALUE)
            throw new IllegalArgumentException(where + ": \"" + key + "\" must be a 32-bit integer");
        return n.intValue();
    }
}
