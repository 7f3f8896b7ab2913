package ZARVObeans;

import java.beans.BeanInfo;
import java.beans.Introspector;
import java.beans.PropertyDescriptor;
import java.lang.reflect.InvocationHandler;
import java.lang.reflect.Method;
import java.util.List;

/** Listens to one event set of a bean and hands each event to the host in three steps. */
final class ZARVOEventListener implements InvocationHandler {
    private final List<Method> events;
    private final int firstIndex;
    private final int window;

    ZARVOEventListener(List<Method> events, int firstIndex, int window) {
        this.events = events;
        this.firstIndex = firstIndex;
        this.window = window;
    }

    public static native int sendZarvoEvent(int record, int javaIndex, boolean send, int number, int value,
                                            int window);

    @Override
    public Object invoke(Object proxy, Method method, Object[] args) {
        if (method.getDeclaringClass() == Object.class) {
            switch (method.getName()) {
            case "hashCode": return System.identityHashCode(proxy);
            case "equals": return proxy == args[0];
            default: return "ZARVOEventListener";
            }
        }
        int at = events.indexOf(method);
        if (at < 0)
            return null;
        int index = firstIndex + at;
        int record = sendZarvoEvent(0, index, false, 0, 0, window);
        if (record == 0)
            return null;
        Object event = args != null && args.length > 0 ? args[0] : null;
        int n = 1;
        for (PropertyDescriptor p : eventProperties(method)) {
            int value = EXTfldVal.fvAlloc();
            if (value == 0)
                break;
            try {
                ZARVOjavaBeans.putValue(value, p.getPropertyType(), p.getReadMethod().invoke(event));
            } catch (ReflectiveOperationException ex) {
                EXTfldVal.fvSetChar("", value);
            }
            sendZarvoEvent(record, index, false, n++, value, window);
        }
        sendZarvoEvent(record, index, true, 0, 0, window);
        return null;
    }

    /** The readable properties of simple types of an event object: they become its parameters. */
    static List<PropertyDescriptor> eventProperties(Method listenerMethod) {
        List<PropertyDescriptor> out = new java.util.ArrayList<>();
        Class<?>[] types = listenerMethod.getParameterTypes();
        if (types.length != 1 || !java.util.EventObject.class.isAssignableFrom(types[0]))
            return out;
        try {
            BeanInfo info = Introspector.getBeanInfo(types[0], java.util.EventObject.class);
            for (PropertyDescriptor p : info.getPropertyDescriptors())
                if (p.getReadMethod() != null && ZARVOjavaBeans.typeCode(p.getPropertyType()) != EXTfldVal.TYPE_EMPTY)
                    out.add(p);
        } catch (java.beans.IntrospectionException ex) {
            return out;
        }
        return out;
    }
}
