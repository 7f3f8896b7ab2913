package ZARVObeans;

import java.io.File;
import java.util.Map;
import java.util.jar.Attributes;
import java.util.jar.JarFile;
import java.util.jar.Manifest;

/** Finds the beans of the jar files of one folder: the classes their manifests mark as beans. */
public final class ZARVOjarFile {
    private ZARVOjarFile() {}

    public static native void addBeanComponent(String jarPath, String className, String beanName, int host);
    public static native void outputDebugString(String text);

    /** Reports every bean of every jar in the folder; false when the folder cannot be read. */
    public static boolean enumBeanComponents(String folder, int host) {
        File[] files = new File(folder).listFiles();
        if (files == null)
            return false;
        java.util.Arrays.sort(files);
        for (File f : files) {
            if (!f.isFile() || !f.getName().toLowerCase().endsWith(".jar"))
                continue;
            try (JarFile jar = new JarFile(f)) {
                Manifest m = jar.getManifest();
                if (m == null)
                    continue;
                // In name order, so that a jar's beans keep their numbers from one search to the next.
                for (Map.Entry<String, Attributes> e : new java.util.TreeMap<>(m.getEntries()).entrySet()) {
                    String isBean = e.getValue().getValue("Java-Bean");
                    String name = e.getKey();
                    if (isBean == null || !isBean.equalsIgnoreCase("true") || !name.endsWith(".class"))
                        continue;
                    String className = name.substring(0, name.length() - 6).replace('/', '.');
                    String beanName = className.substring(className.lastIndexOf('.') + 1);
                    addBeanComponent(f.getPath(), className, beanName, host);
                }
            } catch (java.io.IOException ex) {
                outputDebugString("cannot read " + f.getPath() + ": " + ex.getMessage());
            }
        }
        return true;
    }
}
