package testbeans;

/** Listens to a gauge. */
public interface LevelListener extends java.util.EventListener {
    void levelChanged(LevelEvent e);
    void click(LevelEvent e);
}
