#pragma once
// How the kit's pixel frames map onto terminal cells. One cell is kCellWidth pixels wide and
// kCellHeight tall; cell (column c, row r) covers pixels [c·w, (c+1)·w) × [r·h, (r+1)·h).
// A frame spans the columns whose centre lies inside it, and sits on the row that holds its
// vertical centre, so a control one text line high takes exactly one row.

#include "kit/interface/Rect.h"

namespace kit {

struct CellSpan {
    int row = 0;
    int firstColumn = 0;
    int lastColumn = 0; // inclusive; never less than firstColumn
    int Width() const { return lastColumn - firstColumn + 1; }
};

class CellGeometry {
public:
    static constexpr float kCellWidth = 6;
    static constexpr float kCellHeight = 16;

    // The window's client size in pixels for `columns` × `rows` cells inside its frame.
    static float WidthForColumns(int columns) { return float(columns) * kCellWidth; }
    static float HeightForRows(int rows) { return float(rows) * kCellHeight; }
    // The cells a client size in pixels takes, rounded to the nearest cell.
    static int ColumnsForWidth(float width);
    static int RowsForHeight(float height);
    // The fewest cells that hold a size in pixels (for the window's size limits).
    static int ColumnsToHold(float width);
    static int RowsToHold(float height);

    static CellSpan SpanOf(const BRect& frame);
    // The column that holds the pixel x.
    static int ColumnOf(float x);
};

} // namespace kit
