package testbeans;

import java.util.ArrayList;
import java.util.List;

/** A small bean for the tests: properties of each kind, overloaded methods, a failing method and events. */
public class Gauge implements java.io.Serializable {
    private int level;
    private String label = "gauge";
    private double ratio = 0.5;
    private final int serial = 7;
    private java.awt.Color tint = java.awt.Color.BLACK;
    private transient List<LevelListener> listeners = new ArrayList<>();

    public int getLevel() { return level; }
    public void setLevel(int level) { this.level = level; }
    public String getLabel() { return label; }
    public void setLabel(String label) { this.label = label; }
    public double getRatio() { return ratio; }
    public void setRatio(double ratio) { this.ratio = ratio; }
    public int getSerial() { return serial; }
    public java.awt.Color getTint() { return tint; }
    public void setTint(java.awt.Color tint) { this.tint = tint; }

    /** Raises the level and tells the listeners. */
    public int raise(int amount) {
        level += amount;
        LevelEvent e = new LevelEvent(this, level, label);
        for (LevelListener l : new ArrayList<>(listeners()))
            l.levelChanged(e);
        return level;
    }

    /** Raises the level on a thread of its own, as beans with timers or sockets do. */
    public void raiseLater(int amount) {
        new Thread(() -> raise(amount), "gauge").start();
    }

    public int raise(int amount, int times) { return raise(amount * times); }
    public int RAISE(String text) { return raise(Integer.parseInt(text)); }
    public String describe(String prefix, int width) { return prefix + ":" + label + ":" + width; }
    public void fail() { throw new IllegalStateException("the gauge is broken"); }
    public void click() {
        for (LevelListener l : new ArrayList<>(listeners()))
            l.click(new LevelEvent(this, level, "clicked"));
    }

    private List<LevelListener> listeners() {
        if (listeners == null)
            listeners = new ArrayList<>();
        return listeners;
    }
    public void addLevelListener(LevelListener l) { listeners().add(l); }
    public void removeLevelListener(LevelListener l) { listeners().remove(l); }
}
