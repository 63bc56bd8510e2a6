package com.glider.host;

import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;

/**
 * A small strict JSON reader and a string quoter, enough for the host's configuration and replies.
 * Objects read as {@code Map<String, Object>} in key order, arrays as {@code List<Object>}, numbers
 * without fraction or exponent as {@code Long}, others as {@code Double}, literals as
 * {@code Boolean} or {@code null}. Errors name the line and column.
 */
final class Json {
    // The text as an array: the host reads its configuration before it answers, in a VM that only
    // interprets, where an array access is one bytecode and String.charAt some five calls.
    private final char[] text;
    private int pos;

    private Json(String text) {
        this.text = text.toCharArray();
    }

    /** Parses one JSON value filling the whole text. */
    static Object parse(String text) {
        Json p = new Json(text);
        p.skipSpace();
        Object value = p.value(0);
        p.skipSpace();
        if (p.pos != p.text.length) throw p.error("unexpected text after the value");
        return value;
    }

    /** The JSON text of a string, quotes included. */
    static String quote(String s) {
        StringBuilder b = new StringBuilder(s.length() + 2).append('"');
        for (int i = 0; i < s.length(); i++) {
            char c = s.charAt(i);
            switch (c) {
                case '"' -> b.append("\\\"");
                case '\\' -> b.append("\\\\");
                case '\n' -> b.append("\\n");
                case '\r' -> b.append("\\r");
                case '\t' -> b.append("\\t");
                default -> {
                    if (c < 0x20) b.append(String.format("\\u%04x", (int) c));
                    else b.append(c);
                }
            }
        }
        return b.append('"').toString();
    }

    private static final int MAX_DEPTH = 64;

    private Object value(int depth) {
        if (depth > MAX_DEPTH) throw error("nested too deeply");
        if (pos >= text.length) throw error("a value is missing");
        char c = text[pos];
        return switch (c) {
            case '{' -> object(depth);
            case '[' -> array(depth);
            case '"' -> string();
            case 't' -> literal("true", Boolean.TRUE);
            case 'f' -> literal("false", Boolean.FALSE);
            case 'n' -> literal("null", null);
            default -> {
                if (c == '-' || (c >= '0' && c <= '9')) yield number();
                throw error("unexpected character '" + c + "'");
            }
        };
    }

    private Map<String, Object> object(int depth) {
        Map<String, Object> out = new LinkedHashMap<>();
        pos++;
        skipSpace();
        if (peek() == '}') {
            pos++;
            return out;
        }
        while (true) {
            skipSpace();
            if (peek() != '"') throw error("a key in quotes is expected");
            int keyPos = pos;
            String key = string();
            skipSpace();
            expect(':');
            skipSpace();
            Object v = value(depth + 1);
            if (out.containsKey(key)) {
                pos = keyPos;
                throw error("duplicate key \"" + key + "\"");
            }
            out.put(key, v);
            skipSpace();
            char c = peek();
            pos++;
            if (c == '}') return out;
            if (c != ',') {
                pos--;
                throw error("',' or '}' is expected");
            }
        }
    }

    private List<Object> array(int depth) {
        List<Object> out = new ArrayList<>();
        pos++;
        skipSpace();
        if (peek() == ']') {
            pos++;
            return out;
        }
        while (true) {
            skipSpace();
            out.add(value(depth + 1));
            skipSpace();
            char c = peek();
            pos++;
            if (c == ']') return out;
            if (c != ',') {
                pos--;
                throw error("',' or ']' is expected");
            }
        }
    }

    private String string() {
        pos++;
        StringBuilder b = null;  // only for a string with escapes
        while (true) {
            // A run of plain characters is taken whole.
            int start = pos;
            while (pos < text.length) {
                char c = text[pos];
                if (c == '"' || c == '\\' || c < 0x20) break;
                pos++;
            }
            if (pos >= text.length) throw error("unterminated string");
            char c = text[pos++];
            if (c == '"') {
                if (b == null) return new String(text, start, pos - 1 - start);
                return b.append(text, start, pos - 1 - start).toString();
            }
            if (c < 0x20) {
                pos--;
                throw error("control character in a string");
            }
            if (b == null) b = new StringBuilder();
            b.append(text, start, pos - 1 - start);
            if (pos >= text.length) throw error("unterminated string");
            char e = text[pos++];
            switch (e) {
                case '"' -> b.append('"');
                case '\\' -> b.append('\\');
                case '/' -> b.append('/');
                case 'b' -> b.append('\b');
                case 'f' -> b.append('\f');
                case 'n' -> b.append('\n');
                case 'r' -> b.append('\r');
                case 't' -> b.append('\t');
                case 'u' -> {
                    if (pos + 4 > text.length) throw error("incomplete \\u escape");
                    try {
                        b.append((char) Integer.parseInt(new String(text, pos, 4), 16));
                    } catch (NumberFormatException ex) {
                        throw error("bad \\u escape");
                    }
                    pos += 4;
                }
                default -> {
                    pos--;
                    throw error("bad escape '\\" + e + "'");
                }
            }
        }
    }

    private Object number() {
        int start = pos;
        if (peek() == '-') pos++;
        if (peek() == '0') {
            pos++;
        } else if (Character.isDigit(peek())) {
            while (Character.isDigit(peek())) pos++;
        } else {
            throw error("a digit is expected");
        }
        boolean integral = true;
        if (peek() == '.') {
            integral = false;
            pos++;
            if (!Character.isDigit(peek())) throw error("a digit is expected after '.'");
            while (Character.isDigit(peek())) pos++;
        }
        if (peek() == 'e' || peek() == 'E') {
            integral = false;
            pos++;
            if (peek() == '+' || peek() == '-') pos++;
            if (!Character.isDigit(peek())) throw error("a digit is expected in the exponent");
            while (Character.isDigit(peek())) pos++;
        }
        String s = new String(text, start, pos - start);
        if (integral) {
            try {
                return Long.parseLong(s);
            } catch (NumberFormatException ex) {
                pos = start;
                throw error("integer out of range");
            }
        }
        return Double.parseDouble(s);
    }

    private Object literal(String word, Object value) {
        if (pos + word.length() > text.length) throw error("unexpected word");
        for (int i = 0; i < word.length(); i++)
            if (text[pos + i] != word.charAt(i)) throw error("unexpected word");
        pos += word.length();
        return value;
    }

    private void expect(char c) {
        if (peek() != c) throw error("'" + c + "' is expected");
        pos++;
    }

    private char peek() {
        return pos < text.length ? text[pos] : '\0';
    }

    private void skipSpace() {
        while (pos < text.length) {
            char c = text[pos];
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return;
            pos++;
        }
    }

    private IllegalArgumentException error(String what) {
        int line = 1;
        int column = 1;
        for (int i = 0; i < pos && i < text.length; i++) {
            if (text[i] == '\n') {
                line++;
                column = 1;
            } else {
                column++;
            }
        }
        return new IllegalArgumentException(what + " at line " + line + ", column " + column);
    }
}
