package com.nimbusforge.towerfair.desktop;

import com.google.gson.stream.JsonReader;
import com.google.gson.stream.JsonToken;
import com.google.gson.stream.JsonWriter;
import java.io.IOException;
import java.io.StringReader;
import java.io.StringWriter;
import java.io.UncheckedIOException;
import java.util.ArrayDeque;
import java.util.ArrayList;
import java.util.Deque;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;

/**
 * The bridge's messages as plain Java values, read and written by Gson's streaming parser and
 * writer. Objects become LinkedHashMaps (member order kept), arrays Lists, numbers Long (integer
 * text) or Double, and the rest String, Boolean or null. Values nested deeper than 512 levels are
 * refused, and the tree is built without recursion.
 */
public final class Json {
    private Json() {}

    public static final class ParseException extends Exception {
        private static final long serialVersionUID = 1L;

        ParseException(String message) {
            super(message);
        }
    }

    private static final int MAX_DEPTH = 512;

    public static Object parse(String text) throws ParseException {
        try (JsonReader reader = new JsonReader(new StringReader(text))) {
            reader.setLenient(false);
            Object value = read(reader);
            if (reader.peek() != JsonToken.END_DOCUMENT) {
                throw new ParseException("trailing text at " + reader.getPath());
            }
            return value;
        } catch (IOException | IllegalStateException | NumberFormatException e) {
            throw new ParseException(String.valueOf(e.getMessage()));
        }
    }

    /** The text as a JSON object, or null when it is not one. */
    @SuppressWarnings("unchecked")
    public static Map<String, Object> parseObject(String text) {
        try {
            Object value = parse(text);
            return value instanceof Map ? (Map<String, Object>) value : null;
        } catch (ParseException e) {
            return null;
        }
    }

    public static String write(Object value) {
        StringWriter out = new StringWriter();
        try (JsonWriter writer = new JsonWriter(out)) {
            writer.setSerializeNulls(true);
            write(value, writer);
        } catch (IOException e) {
            throw new UncheckedIOException(e);
        }
        return out.toString();
    }

    public static String quote(String text) {
        return write(text);
    }

    /** One value and everything inside it; containers open on a stack instead of the call stack. */
    @SuppressWarnings("unchecked")
    private static Object read(JsonReader reader) throws IOException, ParseException {
        Deque<Object> open = new ArrayDeque<>();
        Deque<String> names = new ArrayDeque<>();
        Object done = null;
        do {
            JsonToken token = reader.peek();
            if (token == JsonToken.END_OBJECT || token == JsonToken.END_ARRAY) {
                if (token == JsonToken.END_OBJECT) {
                    reader.endObject();
                } else {
                    reader.endArray();
                }
                done = open.pop();
            } else if (token == JsonToken.NAME) {
                names.push(reader.nextName());
                continue;
            } else {
                if (open.size() > MAX_DEPTH) {
                    throw new ParseException("nested too deeply at " + reader.getPath());
                }
                if (token == JsonToken.BEGIN_OBJECT) {
                    reader.beginObject();
                    open.push(new LinkedHashMap<String, Object>());
                    continue;
                }
                if (token == JsonToken.BEGIN_ARRAY) {
                    reader.beginArray();
                    open.push(new ArrayList<Object>());
                    continue;
                }
                done = scalar(reader, token);
            }
            // Hand the finished value to the container it belongs to.
            Object parent = open.peek();
            if (parent instanceof Map) {
                ((Map<String, Object>) parent).put(names.pop(), done);
            } else if (parent != null) {
                ((List<Object>) parent).add(done);
            }
        } while (!open.isEmpty());
        return done;
    }

    private static Object scalar(JsonReader reader, JsonToken token)
            throws IOException, ParseException {
        switch (token) {
            case STRING:
                return reader.nextString();
            case BOOLEAN:
                return reader.nextBoolean();
            case NULL:
                reader.nextNull();
                return null;
            case NUMBER: {
                String digits = reader.nextString();
                boolean integer = digits.indexOf('.') < 0 && digits.indexOf('e') < 0
                        && digits.indexOf('E') < 0;
                return integer ? (Object) Long.parseLong(digits) : (Object) Double.parseDouble(digits);
            }
            default:
                throw new ParseException("unexpected " + token + " at " + reader.getPath());
        }
    }

    @SuppressWarnings("unchecked")
    private static void write(Object value, JsonWriter writer) throws IOException {
        if (value == null) {
            writer.nullValue();
        } else if (value instanceof String) {
            writer.value((String) value);
        } else if (value instanceof Boolean) {
            writer.value((Boolean) value);
        } else if (value instanceof Long || value instanceof Integer) {
            writer.value(((Number) value).longValue());
        } else if (value instanceof Number) {
            double d = ((Number) value).doubleValue();
            if (Double.isFinite(d)) {
                writer.value(d);
            } else {
                writer.nullValue();
            }
        } else if (value instanceof Map) {
            writer.beginObject();
            for (Map.Entry<String, Object> e : ((Map<String, Object>) value).entrySet()) {
                writer.name(e.getKey());
                write(e.getValue(), writer);
            }
            writer.endObject();
        } else if (value instanceof List) {
            writer.beginArray();
            for (Object item : (List<Object>) value) {
                write(item, writer);
            }
            writer.endArray();
        } else {
            writer.value(value.toString());
        }
    }
}
