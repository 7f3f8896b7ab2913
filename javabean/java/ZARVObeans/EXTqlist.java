package ZARVObeans;

/** A list of the host, named by the number the component gave it. */
public final class EXTqlist {
    private EXTqlist() {}

    public static native int fqAlloc(int listType);
    public static native int fqInsertRow(int row, String text, int flag, int list);
}
