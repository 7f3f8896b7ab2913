package testbeans;

import java.awt.image.BufferedImage;
import java.beans.SimpleBeanInfo;

/** The gauge's icon: red on its top row, blue below. */
public class GaugeBeanInfo extends SimpleBeanInfo {
    @Override
    public java.awt.Image getIcon(int kind) {
        if (kind != ICON_COLOR_16x16)
            return null;
        BufferedImage image = new BufferedImage(16, 16, BufferedImage.TYPE_INT_ARGB);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                image.setRGB(x, y, y == 0 ? 0xFFFF0000 : 0xFF0000FF);
        return image;
    }
}
