#pragma once

#include <array>
#include <functional>
#include <string_view>

#include "window/Controls.h"

namespace quillmarch::window {

struct Size {
  int width, height;
};

// Where the controls lie once their captions are measured in the window's font, in pixels at
// 96 dots per inch, and the client area that holds them.
struct Layout {
  std::array<Rect, kControlCount> places;  // in Controls()' order
  Size client;
};
// Labels take their caption's size; buttons, check and radio boxes keep their place where the
// caption fits and grow to the right where it does not. Where a grown control would run into
// the next one on its line, that one's column (and every column after it) moves right. A
// control that then passes the window's right edge widens the window, and the controls that
// span the window (the slot group, the path box, the banner) widen with it. `measure` gives a
// caption's size in the window's font.
Layout LayOut(const std::function<Size(std::string_view caption)>& measure);

}  // namespace quillmarch::window
