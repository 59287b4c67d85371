/*
 * Divides pixel measures by the cell size, the functions differing in how they round; sizes stop
 * at zero, while positions may come out negative.
 */
#include "kit/terminal/CellGeometry.h"

#include <algorithm>
#include <cmath>

namespace kit {

int CellGeometry::ColumnsForWidth(float width)
{
    return std::max(0, int(std::lround(width / kCellWidth)));
}

int CellGeometry::RowsForHeight(float height)
{
    return std::max(0, int(std::lround(height / kCellHeight)));
}

int CellGeometry::ColumnsToHold(float width)
{
    return std::max(0, int(std::ceil(width / kCellWidth)));
}

int CellGeometry::RowsToHold(float height)
{
    return std::max(0, int(std::ceil(height / kCellHeight)));
}

int CellGeometry::ColumnOf(float x)
{
    return int(std::floor(x / kCellWidth));
}

CellSpan CellGeometry::SpanOf(const BRect& frame)
{
    CellSpan span;
    span.row = int(std::floor((frame.top + frame.bottom) / 2 / kCellHeight));
    // Column c's centre is at c·w + w/2; keep the columns whose centre is inside.
    const float half = kCellWidth / 2;
    span.firstColumn = int(std::ceil((frame.left - half) / kCellWidth));
    // A frame from 4 to 8 holds no column's centre: first is 1 and the floor gives 0, so last is
    // raised to 1 and the span keeps one column.
    span.lastColumn = std::max(span.firstColumn, int(std::floor((frame.right - half) / kCellWidth)));
    return span;
}

} // namespace kit
