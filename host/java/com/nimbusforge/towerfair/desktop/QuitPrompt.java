package com.nimbusforge.towerfair.desktop;

import java.awt.GraphicsEnvironment;
import javax.swing.JDialog;
import javax.swing.JOptionPane;
import javax.swing.SwingUtilities;

/**
 * The back key on the desktop, as on a phone: it asks before the game quits. A first back press
 * puts the question; "Yes" quits, "No" or a second back press returns to the game. The setting
 * back.answer says who answers: "ask" (a dialog, when there is a display to show it on; without
 * one the question waits), "wait" (the question stays open until the next back press), or a
 * scripted player's "yes" or "no".
 */
final class QuitPrompt {
    private final HostSettings settings;
    private final Runnable quit;
    private boolean open;
    private JDialog dialog;
    // The dialog's words, in the game's language once it has told them (hostWords).
    private volatile String title = "Quit Bazaarium?";
    private volatile String yes = "Yes";
    private volatile String no = "No";

    QuitPrompt(HostSettings settings, Runnable quit) {
        this.settings = settings;
        this.quit = quit;
    }

    /** The words of the question in the game's language; a null or empty word keeps its own. */
    void setWords(String title, String yes, String no) {
        if (title != null && !title.isEmpty()) {
            this.title = title;
        }
        if (yes != null && !yes.isEmpty()) {
            this.yes = yes;
        }
        if (no != null && !no.isEmpty()) {
            this.no = no;
        }
    }

    String title() {
        return title;
    }

    /** One press of the back key. */
    synchronized void back() {
        if (open) {
            close();
            HostLog.line("back key: back to the game");
            return;
        }
        open = true;
        String answer = settings.get("back.answer");
        switch (answer == null ? "ask" : answer) {
            case "yes":
                answered(true);
                break;
            case "no":
                answered(false);
                break;
            case "wait":
                HostLog.line("back key: asking whether to quit");
                break;
            default:
                if (GraphicsEnvironment.isHeadless()) {
                    HostLog.line("back key: asking whether to quit (no display: back again returns)");
                } else {
                    HostLog.line("back key: asking whether to quit");
                    SwingUtilities.invokeLater(this::showDialog);
                }
        }
    }

    synchronized boolean isOpen() {
        return open;
    }

    private synchronized void answered(boolean yes) {
        if (!open) {
            return;  // dismissed by a second back press meanwhile
        }
        close();
        if (yes) {
            HostLog.line("back key: quitting");
            quit.run();
        } else {
            HostLog.line("back key: back to the game");
        }
    }

    private synchronized void close() {
        open = false;
        JDialog shown = dialog;
        dialog = null;
        if (shown != null) {
            SwingUtilities.invokeLater(shown::dispose);
        }
    }

    // On the AWT event thread. The dialog is modeless, so the game keeps running behind it and
    // its window still hears the back key; Escape or closing the dialog counts as "No".
    private void showDialog() {
        Object[] options = {yes, no};
        JOptionPane pane = new JOptionPane(title, JOptionPane.QUESTION_MESSAGE,
                JOptionPane.YES_NO_OPTION, null, options, options[0]);
        JDialog shown = pane.createDialog("Bazaarium");
        shown.setModal(false);
        shown.setAlwaysOnTop(true);
        pane.addPropertyChangeListener(JOptionPane.VALUE_PROPERTY, event -> {
            Object value = pane.getValue();
            if (value == JOptionPane.UNINITIALIZED_VALUE) {
                return;
            }
            answered(options[0].equals(value));
            shown.dispose();
        });
        synchronized (this) {
            if (!open) {
                return;  // a second back press came first
            }
            dialog = shown;
        }
        shown.setVisible(true);
    }
}
