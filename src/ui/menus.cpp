#include "ui/menus.h"

namespace tr8::ui {

int BarSpacing(int columns, int totalLength, int count) {
    return (columns - totalLength) / count;
}

int BarItemColumn(int x, int spacing, int lengthsBefore, int index) {
    const int half = spacing / 2;
    return x + half + (index - 1) * 2 * half + lengthsBefore;
}

}  // namespace tr8::ui
