#pragma once
#include <cstdint>

namespace vb {
class ListBox;
class TextBox;
}  // namespace vb

// Tab stops in average character widths of the control's font.
void SetListTabStops1(vb::ListBox& list, std::int32_t stop1);
void SetListTabStops2(vb::ListBox& list, std::int32_t stop1, std::int32_t stop2);
void SetListTabStops3(vb::ListBox& list, std::int32_t stop1, std::int32_t stop2, std::int32_t stop3);
void SetTextTabStops1(vb::TextBox& text, std::int32_t stop1);
void SetTextTabStops2(vb::TextBox& text, std::int32_t stop1, std::int32_t stop2);
void SetTextTabStops3(vb::TextBox& text, std::int32_t stop1, std::int32_t stop2, std::int32_t stop3);
