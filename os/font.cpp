// os/font: font objects, face resolution and FreeType sizes.
#include "os/font.h"

#include "os/font_impl.h"

namespace os {

ObjectRef makeStockFont(int n) {
  auto f = std::make_shared<FontObject>();
  f->spec.height = -13;
  f->spec.face = n == StockOemFixedFont || n == StockAnsiFixedFont || n == StockSystemFixedFont ? "Courier New"
                                                                                                : "System";
  return f;
}

Handle createFont(const FontSpec &spec) {
  auto f = std::make_shared<FontObject>();
  f->spec = spec;
  return registerObject(f);
}

bool fontSpec(Handle font, FontSpec &out) {
  auto f = lookupAs<FontObject>(font, ObjFont);
  if (!f) return false;
  out = f->spec;
  return true;
}

}  // namespace os
