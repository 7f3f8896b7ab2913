package testbeans;

/** A bean that cannot be made. */
public class Stuck {
    public Stuck() { throw new IllegalStateException("stuck"); }
}
