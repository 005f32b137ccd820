#include "viewer/layout.h"

namespace quindle {
namespace {

// LayoutOf finds an entry by its control's value, and FocusOrder takes the entries as listed.
constexpr bool ControlsListedInOrder() {
  for (std::size_t i = 0; i < kWindowLayout.size(); ++i) {
    if (static_cast<std::size_t>(kWindowLayout[i].control) != i) return false;
    if (i > 0 && kWindowLayout[i].tabIndex <= kWindowLayout[i - 1].tabIndex) return false;
  }
  return true;
}
static_assert(ControlsListedInOrder(),
              "kWindowLayout lists the controls in enumeration and tab order");

}  // namespace

const ControlLayout& LayoutOf(Control control) {
  return kWindowLayout[static_cast<std::size_t>(control)];
}

std::vector<Control> FocusOrder() {
  std::vector<Control> order;
  for (const ControlLayout& entry : kWindowLayout) {
    if (entry.takesFocus) order.push_back(entry.control);
  }
  return order;
}

}  // namespace quindle
