#include "window/Layout.h"

#include <algorithm>
#include <vector>

namespace quillmarch::window {

namespace {

using Kind = ControlKind;

const std::array<ControlInfo, kControlCount>& kControls = Controls();

// Room beside a caption: a button's frame on either side, a box's check mark and its gap.
constexpr int kButtonPadding = 16;
constexpr int kBoxPadding = 20;
// The margin kept between a control and the window's right edge, and the least room between
// two controls side by side once a caption has grown.
constexpr int kRightMargin = 2;
constexpr int kColumnGap = 4;

Rect Fitted(const ControlInfo& info, Size text) {
  Rect place = info.place;
  switch (info.kind) {
    case Kind::kLabel:
      place.width = text.width;
      place.height = std::max(place.height, text.height);
      break;
    case Kind::kButton:
      place.width = std::max(place.width, text.width + kButtonPadding);
      break;
    case Kind::kCheck:
    case Kind::kRadio:
      place.width = std::max(place.width, text.width + kBoxPadding);
      break;
    default:
      break;
  }
  return place;
}

// A control that spans the window to its right margin (the slot group, the path box) or edge
// (the banner).
bool SpansTheWindow(const ControlInfo& info) {
  return (info.kind == Kind::kGroup || info.kind == Kind::kEdit || info.kind == Kind::kPicture) &&
         info.place.x + info.place.width >= kWindowWidth - kRightMargin;
}

// Whether two places share a line of the window.
bool ShareALine(const Rect& a, const Rect& b) {
  return a.y < b.y + b.height && b.y < a.y + a.height;
}

// Moves the columns of the window right where a grown control would run into the next one on
// its line. The controls that start at one x form a column and move together, so that a label
// stays above its box.
void MakeRoomBeside(std::array<Rect, kControlCount>& places) {
  std::vector<int> columns;
  for (std::size_t i = 0; i < kControls.size(); ++i) {
    if (!SpansTheWindow(kControls[i])) columns.push_back(kControls[i].place.x);
  }
  std::sort(columns.begin(), columns.end());
  columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
  // Columns from left to right: those to the left of one have their places already.
  for (const int column : columns) {
    int shift = 0;
    for (std::size_t d = 0; d < kControls.size(); ++d) {
      if (SpansTheWindow(kControls[d]) || kControls[d].place.x != column) continue;
      for (std::size_t c = 0; c < kControls.size(); ++c) {
        if (SpansTheWindow(kControls[c]) || kControls[c].place.x >= column ||
            !ShareALine(places[c], places[d]))
          continue;
        shift = std::max(shift, places[c].x + places[c].width + kColumnGap - column);
      }
    }
    for (std::size_t d = 0; d < kControls.size(); ++d) {
      if (!SpansTheWindow(kControls[d]) && kControls[d].place.x == column)
        places[d].x = column + shift;
    }
  }
}

}  // namespace

Layout LayOut(const std::function<Size(std::string_view caption)>& measure) {
  Layout layout{{}, {kWindowWidth, kWindowHeight}};
  for (std::size_t i = 0; i < kControls.size(); ++i) {
    const ControlInfo& info = kControls[i];
    const bool captioned = info.kind == Kind::kLabel || info.kind == Kind::kButton ||
                           info.kind == Kind::kCheck || info.kind == Kind::kRadio;
    layout.places[i] = captioned ? Fitted(info, measure(info.caption)) : info.place;
  }
  MakeRoomBeside(layout.places);
  for (std::size_t i = 0; i < kControls.size(); ++i) {
    if (SpansTheWindow(kControls[i])) continue;
    const Rect& place = layout.places[i];
    layout.client.width = std::max(layout.client.width, place.x + place.width + kRightMargin);
  }
  const int wider = layout.client.width - kWindowWidth;
  for (std::size_t i = 0; i < kControls.size(); ++i) {
    if (SpansTheWindow(kControls[i])) layout.places[i].width += wider;
  }
  return layout;
}

}  // namespace quillmarch::window
