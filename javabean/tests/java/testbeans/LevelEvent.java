package testbeans;

/** The event of a gauge whose level changed. */
public class LevelEvent extends java.util.EventObject {
    private final int level;
    private final String note;

    public LevelEvent(Object source, int level, String note) {
        super(source);
        this.level = level;
        this.note = note;
    }

    public int getLevel() { return level; }
    public String getNote() { return note; }
}
