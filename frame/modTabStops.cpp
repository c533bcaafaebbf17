/*
 * Sets one to three tab stops on a list box or a text box: the functions differ in the control and
 * the number of stops, and share one conversion to dialog units before the control gets them.
 */
#include "frame/modTabStops.h"

#include <vector>

#include "platform/controls/basic.h"

namespace {
// A stop of n average character widths is 4 × n dialog template units.
std::vector<int> DialogUnits(std::initializer_list<std::int32_t> stops) {
    std::vector<int> units;
    // The order of the arguments is kept: stops 10 and 25 become 40 and 100.
    for (std::int32_t s : stops) units.push_back(static_cast<int>(s) * 4);
    return units;
}
}  // namespace

void SetListTabStops1(vb::ListBox& list, std::int32_t s1) { list.setTabStops(DialogUnits({s1})); }
void SetListTabStops2(vb::ListBox& list, std::int32_t s1, std::int32_t s2) { list.setTabStops(DialogUnits({s1, s2})); }
void SetListTabStops3(vb::ListBox& list, std::int32_t s1, std::int32_t s2, std::int32_t s3) {
    list.setTabStops(DialogUnits({s1, s2, s3}));
}
void SetTextTabStops1(vb::TextBox& text, std::int32_t s1) { text.setTabStops(DialogUnits({s1})); }
void SetTextTabStops2(vb::TextBox& text, std::int32_t s1, std::int32_t s2) { text.setTabStops(DialogUnits({s1, s2})); }
void SetTextTabStops3(vb::TextBox& text, std::int32_t s1, std::int32_t s2, std::int32_t s3) {
    text.setTabStops(DialogUnits({s1, s2, s3}));
}
