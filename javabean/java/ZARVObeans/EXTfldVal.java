package ZARVObeans;

/** A value of the host, named by the number the component gave it. */
public final class EXTfldVal {
    private EXTfldVal() {}

    public static native int fvAlloc();
    public static native int fvGetLong(int value);
    public static native void fvSetLong(int n, int value);
    public static native String fvGetChar(int value);
    public static native void fvSetChar(String text, int value);
    public static native double fvGetNum(int value);
    public static native void fvSetNum(double d, int value);
    public static native byte[] fvGetBinary(int value);
    public static native void fvSetBinary(int type, byte[] bytes, int length, int value);
    public static native int fvGetType(int value);
    public static native int fvGetFromECI(int number, int record);
    public static native String fvGetFontName(int window, int value);
    public static native int fvGetFontStyle(int window, int value);
    public static native int fvGetFontSize(int window, int value);
    public static native void fvSetFont(String name, int size, int style, int window, int value);

    // The host's value types.
    public static final int TYPE_EMPTY = 20, TYPE_CHAR = 21, TYPE_BOOL = 22, TYPE_DATE = 23, TYPE_NUMBER = 25,
            TYPE_INTEGER = 26, TYPE_BINARY = 28, TYPE_LIST = 29;
}
