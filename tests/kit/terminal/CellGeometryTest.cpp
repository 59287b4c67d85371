#include <gtest/gtest.h>

#include "kit/interface/Metrics.h"
#include "kit/terminal/CellGeometry.h"

namespace {

using kit::CellGeometry;

struct SpanRow {
    const char* name;
    BRect frame;
    int row, first, last;
};

// The Vurl window's own frames at its smallest (300 by 151), then odd shapes.
const SpanRow kSpans[] = {
    { "menu bar", BRect(0, 0, 300, kit::kMenuBarHeight), 0, 0, 49 },
    { "computer field", BRect(5, 27, 295, 27 + kit::kTextControlHeight), 2, 1, 48 },
    { "user field", BRect(5, 57, 295, 57 + kit::kTextControlHeight), 4, 1, 48 },
    { "button at the bottom", BRect(5, 122, 295, 122 + kit::kButtonHeight), 8, 1, 48 },
    // Narrower than a cell's centre: still one cell, where it starts.
    { "sliver", BRect(7, 0, 8, 10), 0, 1, 1 },
    { "left of the window", BRect(-20, -40, 11, -20), -2, -3, 1 },
};

TEST(CellGeometryTest, FramesOccupyTheCellsWhoseCentresTheyCover)
{
    for (const SpanRow& row : kSpans) {
        SCOPED_TRACE(row.name);
        const kit::CellSpan span = CellGeometry::SpanOf(row.frame);
        EXPECT_EQ(span.row, row.row);
        EXPECT_EQ(span.firstColumn, row.first);
        EXPECT_EQ(span.lastColumn, row.last);
    }
}

TEST(CellGeometryTest, TerminalSizeRoundTripsThroughPixels)
{
    for (int columns : { 0, 1, 50, 78, 133 }) {
        SCOPED_TRACE(columns);
        EXPECT_EQ(CellGeometry::ColumnsForWidth(CellGeometry::WidthForColumns(columns)), columns);
    }
    for (int rows : { 0, 1, 10, 22, 37 }) {
        SCOPED_TRACE(rows);
        EXPECT_EQ(CellGeometry::RowsForHeight(CellGeometry::HeightForRows(rows)), rows);
    }
}

TEST(CellGeometryTest, SizeLimitsNeedWholeCells)
{
    // The window's minimum, 300 by 151, needs 50 by 10 cells; its maximum rounds to 133 by 38.
    EXPECT_EQ(CellGeometry::ColumnsToHold(300), 50);
    EXPECT_EQ(CellGeometry::RowsToHold(151), 10);
    EXPECT_EQ(CellGeometry::ColumnsForWidth(800), 133);
    EXPECT_EQ(CellGeometry::RowsForHeight(600), 38);
}

} // namespace
