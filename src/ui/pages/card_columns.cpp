#include "ui/pages/card_columns.h"

#include <algorithm>

namespace card_columns {

int for_width(int width, int spacing)
{
    spacing = std::max(0, spacing);
    return std::max(1, (width + spacing) / (MinCardWidth + spacing));
}

} // namespace card_columns
