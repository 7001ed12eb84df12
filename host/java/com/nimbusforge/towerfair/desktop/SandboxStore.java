package com.nimbusforge.towerfair.desktop;

import java.io.IOException;
import java.nio.ByteBuffer;
import java.nio.channels.FileChannel;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.NoSuchFileException;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import java.nio.file.StandardOpenOption;
import java.time.LocalDateTime;
import java.time.ZoneOffset;
import java.time.format.DateTimeFormatter;
import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;

/**
 * The sandbox store's book of approved purchases, kept as a real store keeps them: a purchase is
 * written to the disk when it is approved, before the game hears of it, and stays until the game
 * acknowledges it (after its credit is saved). The game asks for the unacknowledged ones at every
 * start. The book is {@code sandbox-store/SandboxStore.json} in the writable directory (a
 * folder of its own: the store is not the game, and none of the game's files share it):
 * {"purchases":[{"tradeId","productId","outerTid"},...]}, replaced atomically at every change.
 * A book that cannot be read is moved aside (never written over) and an empty one begun.
 */
public final class SandboxStore {
    public static final String FOLDER = "sandbox-store";
    public static final String FILE = "SandboxStore.json";
    /** Answers to the game fit the bridge's 4095 bytes with room to spare. */
    static final int MAX_LISTED_BYTES = 3000;

    /** One approved purchase. */
    public static final class Purchase {
        public final String tradeId;
        public final String productId;
        public final String outerTid;

        Purchase(String tradeId, String productId, String outerTid) {
            this.tradeId = tradeId;
            this.productId = productId;
            this.outerTid = outerTid;
        }

        Map<String, Object> toMap() {
            Map<String, Object> map = new LinkedHashMap<>();
            map.put("tradeId", tradeId);
            map.put("productId", productId);
            map.put("outerTid", outerTid);
            return map;
        }
    }

    private final Path file;
    private final List<Purchase> purchases = new ArrayList<>();

    /** The book in {@code directory}; null keeps it in memory only (no writable directory). */
    public SandboxStore(Path directory) {
        this.file = directory != null ? directory.resolve(FILE) : null;
        if (directory != null) {
            try {
                Files.createDirectories(directory);
            } catch (IOException e) {
                HostLog.line("sandbox store: cannot make " + directory + ": " + e.getMessage());
            }
        }
        load();
    }

    private void load() {
        if (file == null) {
            return;
        }
        String text;
        try {
            text = new String(Files.readAllBytes(file), StandardCharsets.UTF_8);
        } catch (NoSuchFileException e) {
            return;
        } catch (IOException e) {
            HostLog.line("sandbox store: cannot read " + file + " (" + e.getMessage() + ")");
            setAside();
            return;
        }
        List<Purchase> read = parse(text);
        if (read == null) {
            HostLog.line("sandbox store: " + file + " is damaged");
            setAside();
            return;
        }
        purchases.addAll(read);
    }

    /** The purchases of a book's text, or null when it is not a book. */
    @SuppressWarnings("unchecked")
    static List<Purchase> parse(String text) {
        Map<String, Object> root = Json.parseObject(text);
        if (root == null || !(root.get("purchases") instanceof List)) {
            return null;
        }
        List<Purchase> out = new ArrayList<>();
        for (Object item : (List<Object>) root.get("purchases")) {
            if (!(item instanceof Map)) {
                return null;
            }
            Map<String, Object> entry = (Map<String, Object>) item;
            Object tradeId = entry.get("tradeId");
            Object productId = entry.get("productId");
            Object outerTid = entry.get("outerTid");
            if (!(tradeId instanceof String) || !(productId instanceof String)) {
                return null;
            }
            out.add(new Purchase((String) tradeId, (String) productId,
                    outerTid instanceof String ? (String) outerTid : ""));
        }
        return out;
    }

    private void setAside() {
        String stamp = LocalDateTime.now(ZoneOffset.UTC).format(DateTimeFormatter.ofPattern("yyyyMMdd-HHmmss"));
        Path aside = file.resolveSibling(FILE + ".damaged-" + stamp);
        for (int n = 2; Files.exists(aside); n++) {
            aside = file.resolveSibling(FILE + ".damaged-" + stamp + "-" + n);
        }
        try {
            Files.move(file, aside);
            HostLog.line("sandbox store: the damaged book is kept as " + aside.getFileName());
        } catch (IOException e) {
            HostLog.line("sandbox store: cannot move the damaged book aside: " + e.getMessage());
        }
    }

    /**
     * Records an approved purchase on the disk. False when it could not be written: the store
     * then does not approve it (no money is taken for a purchase it could lose).
     */
    public synchronized boolean approve(String tradeId, String productId, String outerTid) {
        for (Purchase p : purchases) {
            if (p.tradeId.equals(tradeId)) {
                return true;  // the same order twice is one purchase
            }
        }
        purchases.add(new Purchase(tradeId, productId, outerTid));
        if (!store()) {
            purchases.remove(purchases.size() - 1);
            return false;
        }
        return true;
    }

    /** Forgets an acknowledged purchase; false when the book could not be written. */
    public synchronized boolean acknowledge(String tradeId) {
        int index = -1;
        for (int i = 0; i < purchases.size(); i++) {
            if (purchases.get(i).tradeId.equals(tradeId)) {
                index = i;
            }
        }
        if (index < 0) {
            return true;  // forgotten already
        }
        Purchase removed = purchases.remove(index);
        if (!store()) {
            purchases.add(index, removed);
            return false;
        }
        return true;
    }

    /** The answer to "payPending": the oldest purchases that fit one message. */
    public synchronized Map<String, Object> pendingAnswer() {
        List<Object> listed = new ArrayList<>();
        int bytes = 0;
        boolean complete = true;
        for (Purchase p : purchases) {
            int size = Json.write(p.toMap()).getBytes(StandardCharsets.UTF_8).length + 1;
            if (bytes + size > MAX_LISTED_BYTES) {
                complete = false;
                break;
            }
            bytes += size;
            listed.add(p.toMap());
        }
        Map<String, Object> answer = new LinkedHashMap<>();
        answer.put("purchases", listed);
        answer.put("complete", complete ? "true" : "false");
        return answer;
    }

    public synchronized List<Purchase> purchases() {
        return new ArrayList<>(purchases);
    }

    /** Writes the book: a flushed temporary file renamed over the old one, then the folder flushed. */
    private boolean store() {
        if (file == null) {
            return true;
        }
        List<Object> list = new ArrayList<>();
        for (Purchase p : purchases) {
            list.add(p.toMap());
        }
        Map<String, Object> root = new LinkedHashMap<>();
        root.put("purchases", list);
        byte[] bytes = Json.write(root).getBytes(StandardCharsets.UTF_8);
        Path temporary = file.resolveSibling(FILE + ".tmp");
        try {
            try (FileChannel out = FileChannel.open(temporary, StandardOpenOption.CREATE,
                    StandardOpenOption.WRITE, StandardOpenOption.TRUNCATE_EXISTING)) {
                ByteBuffer buffer = ByteBuffer.wrap(bytes);
                while (buffer.hasRemaining()) {
                    out.write(buffer);
                }
                out.force(true);
            }
            Files.move(temporary, file, StandardCopyOption.ATOMIC_MOVE, StandardCopyOption.REPLACE_EXISTING);
        } catch (IOException e) {
            HostLog.line("sandbox store: cannot write " + file + ": " + e.getMessage());
            try {
                Files.deleteIfExists(temporary);
            } catch (IOException ignored) {
                // the next write replaces it
            }
            return false;
        }
        // The new book is in place; only the folder's flush is left, and a failure there makes
        // it no less the book (the old one is gone either way).
        try (FileChannel folder = FileChannel.open(file.getParent(), StandardOpenOption.READ)) {
            folder.force(true);
        } catch (IOException e) {
            HostLog.line("sandbox store: the book is written but its folder could not be flushed: "
                    + e.getMessage());
        }
        return true;
    }
}
