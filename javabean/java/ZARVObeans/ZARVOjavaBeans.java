package ZARVObeans;

import java.awt.Color;
import java.awt.Component;
import java.awt.Dimension;
import java.beans.BeanInfo;
import java.beans.EventSetDescriptor;
import java.beans.Introspector;
import java.beans.MethodDescriptor;
import java.beans.PropertyDescriptor;
import java.beans.PropertyEditor;
import java.beans.PropertyEditorManager;
import java.io.ByteArrayInputStream;
import java.io.ByteArrayOutputStream;
import java.io.File;
import java.io.ObjectInputStream;
import java.io.ObjectOutputStream;
import java.io.ObjectStreamClass;
import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.lang.reflect.Proxy;
import java.net.URL;
import java.net.URLClassLoader;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;

/**
 * One bean shown in a host field: the wrapper object the component keeps. The component calls
 * the static methods to make a wrapper and the instance methods on it; the wrapper describes its
 * bean through the natives, reads and writes the bean's properties, calls its methods and passes
 * its events on. Numbers that name the component's objects (windows, values, lists, records) are
 * handed back to the natives unchanged.
 */
public final class ZARVOjavaBeans {
    private static String jvmPath = "";
    private static String classesFolder = "";
    private static final Map<String, ClassLoader> loaders = new HashMap<>();

    private final Object bean;
    private final int window;
    private PropertyDescriptor[] properties = new PropertyDescriptor[0];
    private final List<Method> methods = new ArrayList<>();
    private final List<Method> events = new ArrayList<>();
    private final List<EventSetDescriptor> eventSets = new ArrayList<>();
    private final List<Object> listeners = new ArrayList<>();
    /** The frame inside the host field's window that shows the bean, or null. */
    private java.awt.Frame frame;

    private ZARVOjavaBeans(Object bean, int window) {
        this.bean = bean;
        this.window = window;
    }

    // ---- natives ----------------------------------------------------------------------------

    static native void setElementCount(int kind, int count, int window);
    static native void addProperty(String name, String description, String javaClass, int type, int flags,
                                   int window);
    static native void addMethodEvent(int javaIndex, String name, String description, String declaringClass,
                                      int typeWord, int paramCount, int window);
    static native void addMethodEventParam(int javaIndex, int number, String name, String second, String third,
                                           int typeWord, int window);
    static native void setBeanIcon(int[] pixels, int width, int height, int window);
    static native int genCacheFile(boolean finished, String classFolder, int window);
    static native void outputString(String text, int kind, int unused);
    static native void outputDebugString(String text);

    private static final int KIND_PROPERTIES = 0, KIND_EVENTS = 1, KIND_METHODS = 2;
    private static final int EVENT_FLAG = 0x80000000;
    private static final int READ = 0x1, WRITE = 0x2, ADVANCED = 0x4, FONT = 0x100000, COLOUR = 0x8000000;

    // ---- making wrappers --------------------------------------------------------------------

    public static void initEnvironment(String jvm, String classes, boolean detail) {
        jvmPath = jvm;
        classesFolder = classes;
    }

    private static synchronized ClassLoader loaderOf(String jarPath) throws java.io.IOException {
        ClassLoader l = loaders.get(jarPath);
        if (l == null) {
            URL url = new File(jarPath).toURI().toURL();
            l = new URLClassLoader(new URL[] {url}, ZARVOjavaBeans.class.getClassLoader());
            loaders.put(jarPath, l);
        }
        return l;
    }

    public static Object addBean(String jarPath, String className, int window) {
        try {
            Class<?> c = Class.forName(className, true, loaderOf(jarPath));
            return new ZARVOjavaBeans(c.getDeclaredConstructor().newInstance(), window);
        } catch (Exception | LinkageError ex) {
            outputString("cannot make " + className + ": " + ex, 2, 0);
            return null;
        }
    }

    /**
     * The bean restored from its saved state, or null. A saved state comes from a library file,
     * which may come from anywhere: only the bean's own class and the classes of its jar, and the
     * plain value classes of the platform, may be read from it, so that no other class's
     * deserialisation runs.
     */
    public static Object loadBean(String jarPath, String className, int state, int window) {
        byte[] bytes = EXTfldVal.fvGetBinary(state);
        if (bytes == null)
            return null;
        try {
            ClassLoader loader = loaderOf(jarPath);
            try (ObjectInputStream in = new ObjectInputStream(new ByteArrayInputStream(bytes)) {
                private boolean first = true;

                @Override
                protected Class<?> resolveClass(ObjectStreamClass d) throws java.io.IOException,
                                                                            ClassNotFoundException {
                    if (first && !d.getName().equals(className))
                        throw new java.io.InvalidClassException(d.getName(), "not the bean's class");
                    first = false;
                    Class<?> c = Class.forName(d.getName(), false, loader);
                    if (!allowedInState(c, loader))
                        throw new java.io.InvalidClassException(d.getName(), "not allowed in a saved bean");
                    return c;
                }
            }) {
                in.setObjectInputFilter(info -> info.depth() > 64 || info.references() > 100000
                                                        ? java.io.ObjectInputFilter.Status.REJECTED
                                                        : java.io.ObjectInputFilter.Status.UNDECIDED);
                Object bean = in.readObject();
                if (!bean.getClass().getName().equals(className))
                    return null;
                return new ZARVOjavaBeans(bean, window);
            }
        } catch (Exception | LinkageError ex) {
            return null;
        }
    }

    private static boolean allowedInState(Class<?> c, ClassLoader jarLoader) {
        while (c.isArray())
            c = c.getComponentType();
        if (c.isPrimitive() || c.getClassLoader() == jarLoader)
            return true;
        String n = c.getName();
        return n.startsWith("java.lang.") && !n.startsWith("java.lang.reflect.") && !n.startsWith("java.lang.invoke.") ||
               n.equals("java.util.ArrayList") || n.equals("java.util.HashMap") || n.equals("java.util.Date") ||
               n.equals("java.util.EventObject") || n.startsWith("java.awt.") && !n.startsWith("java.awt.dnd.");
    }

    // ---- describing the bean ----------------------------------------------------------------

    public void initBeanInfoList() {
        methods.clear();
        events.clear();
        eventSets.clear();
        try {
            BeanInfo info = Introspector.getBeanInfo(bean.getClass());
            properties = info.getPropertyDescriptors();
            for (MethodDescriptor m : info.getMethodDescriptors())
                methods.add(m.getMethod());
            methods.sort((a, b) -> a.toGenericString().compareTo(b.toGenericString()));
            for (EventSetDescriptor e : info.getEventSetDescriptors()) {
                eventSets.add(e);
                for (Method m : e.getListenerMethods())
                    events.add(m);
            }
        } catch (java.beans.IntrospectionException ex) {
            properties = new PropertyDescriptor[0];
        }
    }

    public void enumBeanInfo() {
        setElementCount(KIND_PROPERTIES, properties.length, window);
        for (PropertyDescriptor p : properties) {
            Class<?> t = p.getPropertyType();
            int flags = (p.getReadMethod() != null ? READ : 0) | (p.getWriteMethod() != null ? WRITE : 0);
            if (p.isExpert() || p.isHidden() || p.getName().equals("class"))
                flags |= ADVANCED;
            if (t == java.awt.Font.class)
                flags |= FONT;
            if (t == Color.class)
                flags |= COLOUR;
            String description = p.getShortDescription().equals(p.getName()) ? "" : p.getShortDescription();
            addProperty(p.getName(), description, t == null ? "" : t.getName(), typeCode(t), flags, window);
        }
        setElementCount(KIND_METHODS, methods.size(), window);
        for (int i = 0; i < methods.size(); ++i) {
            Method m = methods.get(i);
            Class<?>[] params = m.getParameterTypes();
            addMethodEvent(i, m.getName(), "", m.getDeclaringClass().getName(), typeCode(m.getReturnType()),
                           params.length, window);
            java.lang.reflect.Parameter[] named = m.getParameters();
            for (int j = 0; j < params.length; ++j)
                addMethodEventParam(i, j + 1, named[j].getName(), "", "", typeCode(params[j]), window);
        }
        setElementCount(KIND_EVENTS, events.size(), window);
        for (int i = 0; i < events.size(); ++i) {
            Method m = events.get(i);
            List<PropertyDescriptor> params = ZARVOEventListener.eventProperties(m);
            addMethodEvent(i, m.getName(), "", m.getDeclaringClass().getName(), EVENT_FLAG, params.size(), window);
            for (int j = 0; j < params.size(); ++j)
                addMethodEventParam(i, j + 1, params.get(j).getName(), "", "",
                                    EVENT_FLAG | typeCode(params.get(j).getPropertyType()), window);
        }
    }

    /** Reports the bean's small colour icon, when its bean information has one. */
    public boolean getBeanIcon() {
        java.awt.Image icon;
        try {
            icon = Introspector.getBeanInfo(bean.getClass()).getIcon(BeanInfo.ICON_COLOR_16x16);
        } catch (java.beans.IntrospectionException ex) {
            return false;
        }
        if (icon == null)
            return false;
        int w = icon.getWidth(null), h = icon.getHeight(null);
        if (w <= 0 || h <= 0)
            return false;
        java.awt.image.BufferedImage image = new java.awt.image.BufferedImage(w, h,
                                                                             java.awt.image.BufferedImage.TYPE_INT_ARGB);
        java.awt.Graphics2D g = image.createGraphics();
        g.drawImage(icon, 0, 0, null);
        g.dispose();
        setBeanIcon(image.getRGB(0, 0, w, h, null, 0, w), w, h, window);
        return true;
    }

    /** The host's value type of a Java type; TYPE_EMPTY for types that cross as nothing. */
    static int typeCode(Class<?> t) {
        if (t == null || t == void.class)
            return 0;
        if (t == int.class || t == Integer.class || t == long.class || t == Long.class || t == short.class ||
            t == Short.class || t == byte.class || t == Byte.class || t == Color.class)
            return EXTfldVal.TYPE_INTEGER;
        if (t == double.class || t == Double.class || t == float.class || t == Float.class)
            return EXTfldVal.TYPE_NUMBER;
        if (t == boolean.class || t == Boolean.class)
            return EXTfldVal.TYPE_BOOL;
        if (t == String.class || t == char.class || t == Character.class)
            return EXTfldVal.TYPE_CHAR;
        return EXTfldVal.TYPE_EMPTY;
    }

    // ---- the bean in its field --------------------------------------------------------------

    /** Shows the bean over the whole of the frame that the host's field window holds. */
    public void createBeanWindow(java.awt.Frame frame) {
        this.frame = frame;
        if (frame == null || !(bean instanceof Component))
            return;
        frame.setLayout(new java.awt.BorderLayout());
        frame.add((Component) bean, java.awt.BorderLayout.CENTER);
        frame.validate();
        frame.setVisible(true);
    }

    public void dispose() {
        eventListener(false);
        if (frame != null) {
            frame.dispose();
            frame = null;
        }
    }

    public void release() {
        listeners.clear();
    }

    public void setSize(int width, int height) {
        if (frame != null) {
            frame.setSize(width, height);
            frame.validate();
        } else if (bean instanceof Component) {
            ((Component) bean).setSize(width, height);
        }
    }

    public void setBeanEnabled(boolean enabled) {
        if (bean instanceof Component)
            ((Component) bean).setEnabled(enabled);
    }

    public int getPreferredWidth() {
        Dimension d = bean instanceof Component ? ((Component) bean).getPreferredSize() : null;
        return d == null ? 0 : d.width;
    }

    public int getPreferredHeight() {
        Dimension d = bean instanceof Component ? ((Component) bean).getPreferredSize() : null;
        return d == null ? 0 : d.height;
    }

    /** Starts (or stops) passing the bean's events to the host. */
    public boolean eventListener(boolean on) {
        if (!on) {
            for (int i = 0; i < listeners.size(); ++i)
                invokeQuietly(eventSets.get(i).getRemoveListenerMethod(), listeners.get(i));
            listeners.clear();
            return true;
        }
        if (!listeners.isEmpty())
            return true;
        int first = 0;
        for (EventSetDescriptor e : eventSets) {
            List<Method> list = java.util.Arrays.asList(e.getListenerMethods());
            Class<?> type = e.getListenerType();
            Object l = Proxy.newProxyInstance(type.getClassLoader(), new Class<?>[] {type},
                                              new ZARVOEventListener(events.subList(first, first + list.size()),
                                                                     first, window));
            invokeQuietly(e.getAddListenerMethod(), l);
            listeners.add(l);
            first += list.size();
        }
        return true;
    }

    private void invokeQuietly(Method m, Object arg) {
        try {
            if (m != null)
                m.invoke(bean, arg);
        } catch (ReflectiveOperationException ex) {
            outputString(ex.toString(), 2, 0);
        }
    }

    // ---- values -----------------------------------------------------------------------------

    static void putValue(int value, Class<?> t, Object o) {
        if (o == null) {
            EXTfldVal.fvSetChar("", value);
        } else if (o instanceof Boolean) {
            EXTfldVal.fvSetLong((Boolean) o ? 1 : 0, value);
        } else if (o instanceof Color) {
            EXTfldVal.fvSetLong(((Color) o).getRGB() & 0xFFFFFF, value);
        } else if (o instanceof Double || o instanceof Float) {
            EXTfldVal.fvSetNum(((Number) o).doubleValue(), value);
        } else if (o instanceof Number) {
            EXTfldVal.fvSetLong(((Number) o).intValue(), value);
        } else {
            EXTfldVal.fvSetChar(o.toString(), value);
        }
    }

    static Object takeValue(int value, Class<?> t) {
        if (t == int.class || t == Integer.class)
            return EXTfldVal.fvGetLong(value);
        if (t == long.class || t == Long.class)
            return (long) EXTfldVal.fvGetLong(value);
        if (t == short.class || t == Short.class)
            return (short) EXTfldVal.fvGetLong(value);
        if (t == byte.class || t == Byte.class)
            return (byte) EXTfldVal.fvGetLong(value);
        if (t == double.class || t == Double.class)
            return EXTfldVal.fvGetNum(value);
        if (t == float.class || t == Float.class)
            return (float) EXTfldVal.fvGetNum(value);
        if (t == boolean.class || t == Boolean.class)
            return EXTfldVal.fvGetLong(value) != 0;
        if (t == Color.class)
            return new Color(EXTfldVal.fvGetLong(value));
        if (t == char.class || t == Character.class) {
            String s = EXTfldVal.fvGetChar(value);
            return s.isEmpty() ? '\0' : s.charAt(0);
        }
        return EXTfldVal.fvGetChar(value);
    }

    public int getBeanProperty(int index, int value) {
        if (index < 0 || index >= properties.length || properties[index].getReadMethod() == null)
            return 0;
        try {
            PropertyDescriptor p = properties[index];
            putValue(value, p.getPropertyType(), p.getReadMethod().invoke(bean));
            return 1;
        } catch (ReflectiveOperationException ex) {
            return 0;
        }
    }

    public int setBeanProperty(int index, int value) {
        if (index < 0 || index >= properties.length || properties[index].getWriteMethod() == null)
            return 0;
        try {
            PropertyDescriptor p = properties[index];
            p.getWriteMethod().invoke(bean, takeValue(value, p.getPropertyType()));
            return 1;
        } catch (ReflectiveOperationException | IllegalArgumentException ex) {
            return 0;
        }
    }

    public boolean getEnumsList(int index, int list) {
        if (index < 0 || index >= properties.length)
            return false;
        PropertyEditor editor = PropertyEditorManager.findEditor(properties[index].getPropertyType());
        String[] tags = editor == null ? null : editor.getTags();
        if (tags == null)
            return false;
        for (int i = 0; i < tags.length; ++i)
            EXTqlist.fqInsertRow(i + 1, tags[i], 0, list);
        return true;
    }

    /** Calls method javaIndex with the record's parameters: 0 no result, 1 a result, 500 an error. */
    public int methodCall(int record, int result, int javaIndex, int count) {
        if (javaIndex < 0 || javaIndex >= methods.size())
            return 499;
        Method m = methods.get(javaIndex);
        Class<?>[] types = m.getParameterTypes();
        if (count < types.length) {
            EXTfldVal.fvSetChar(m.getName() + " needs " + types.length + " parameters", result);
            return 500;
        }
        Object[] args = new Object[types.length];
        for (int i = 0; i < types.length; ++i)
            args[i] = takeValue(EXTfldVal.fvGetFromECI(i + 1, record), types[i]);
        try {
            Object answer = m.invoke(bean, args);
            if (m.getReturnType() == void.class)
                return 0;
            putValue(result, m.getReturnType(), answer);
            return 1;
        } catch (InvocationTargetException ex) {
            Throwable cause = ex.getCause();
            EXTfldVal.fvSetChar(cause.getMessage() != null ? cause.getMessage() : cause.toString(), result);
            return 500;
        } catch (ReflectiveOperationException | IllegalArgumentException ex) {
            return 499;
        }
    }

    /** The bean's state as bytes, when the bean can be serialised. */
    public boolean saveBeanInfo(int value) {
        if (!(bean instanceof java.io.Serializable))
            return false;
        try {
            ByteArrayOutputStream bytes = new ByteArrayOutputStream();
            try (ObjectOutputStream out = new ObjectOutputStream(bytes)) {
                out.writeObject(bean);
            }
            byte[] b = bytes.toByteArray();
            EXTfldVal.fvSetBinary(EXTfldVal.TYPE_BINARY, b, b.length, value);
            return true;
        } catch (java.io.IOException ex) {
            return false;
        }
    }
}
