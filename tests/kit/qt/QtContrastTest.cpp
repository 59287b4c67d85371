// The contrast the desktop's colours are chosen by: the WCAG ratio, and a theme's text kept
// where it can be read.

#include <QColor>
#include <gtest/gtest.h>
#include <string>

#include "kit/qt/QtContrast.h"

namespace {

TEST(QtContrastTest, RatiosFollowWcag)
{
    struct Row {
        QColor a, b;
        double ratio;
    };
    const Row rows[] = {
        { Qt::black, Qt::white, 21.0 },
        { Qt::white, Qt::black, 21.0 }, // the order does not matter
        { QColor(232, 232, 232), QColor(232, 232, 232), 1.0 },
        { QColor(0x76, 0x76, 0x76), Qt::white, 4.54 }, // the lightest grey readable on white
        { QColor(0x77, 0x77, 0x77), Qt::white, 4.48 },
        { Qt::red, Qt::white, 4.0 },
        { QColor(232, 232, 232), Qt::white, 1.23 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.a.name().toStdString() + " on " + row.b.name().toStdString());
        EXPECT_NEAR(kit::ContrastRatio(row.a, row.b), row.ratio, 0.01);
    }
}

TEST(QtContrastTest, KeepsTheThemesTextWhereItCanBeRead)
{
    const QColor grey(232, 232, 232);
    struct Row {
        const char* name;
        QColor preferred, shown;
    };
    const Row rows[] = {
        { "a light theme's black", Qt::black, Qt::black },
        { "a light theme's dark grey", QColor(0x40, 0x40, 0x40), QColor(0x40, 0x40, 0x40) },
        { "a dark theme's white", Qt::white, Qt::black },
        { "a dark theme's light grey", QColor(0xef, 0xf0, 0xf1), Qt::black },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(kit::ReadableOn(grey, row.preferred), row.shown);
    }
    EXPECT_EQ(kit::ReadableOn(QColor(30, 30, 30), QColor(30, 30, 60)), QColor(Qt::white));
}

} // namespace
