package testbeans;

import java.awt.Canvas;
import java.awt.Dimension;

/** A visible bean that prefers a size of its own. */
public class Meter extends Canvas {
    private int needle;

    public int getNeedle() { return needle; }
    public void setNeedle(int needle) { this.needle = needle; }

    @Override
    public Dimension getPreferredSize() { return new Dimension(120, 40); }
}
