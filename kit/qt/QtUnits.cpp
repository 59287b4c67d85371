#include "kit/qt/QtUnits.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <algorithm>
#include <cmath>

#include "kit/interface/Metrics.h"

namespace kit {
namespace {

int LineHeight(const char* widgetClass)
{
    return QFontMetrics(QApplication::font(widgetClass)).height();
}

} // namespace

QtUnits::QtUnits(float pixelsPerUnit)
    : scale_(std::max(1.0f, pixelsPerUnit))
{
}

QtUnits QtUnits::ForApplication()
{
    // Every kind of text the window shows, each in the font the application gives that kind.
    int line = 0;
    for (const char* kind : { "QWidget", "QLabel", "QLineEdit", "QPushButton", "QMenuBar" })
        line = std::max(line, LineHeight(kind));
    float scale = float(line) / float(kStandardLineHeight);

    // A style may pad a control more than the font alone asks for; it gets its natural height.
    QLineEdit field;
    QPushButton button(QStringLiteral("M"));
    QMenuBar bar;
    bar.setNativeMenuBar(false);
    bar.addMenu(QStringLiteral("M"));
    scale = std::max({ scale, float(field.sizeHint().height()) / kTextControlHeight,
        float(button.sizeHint().height()) / kButtonHeight, float(bar.sizeHint().height()) / kMenuBarHeight });
    return QtUnits(scale);
}

int QtUnits::Coordinate(float units) const
{
    return int(std::lround(double(units) * double(scale_)));
}

QRect QtUnits::Frame(const BRect& frame) const
{
    const int left = Coordinate(frame.left), top = Coordinate(frame.top);
    return QRect(left, top, Coordinate(frame.right) - left, Coordinate(frame.bottom) - top);
}

QRect QtUnits::OnScreen(const BRect& frame) const
{
    return QRect(int(std::lround(frame.left)), int(std::lround(frame.top)), Pixels(frame.Width()),
        Pixels(frame.Height()));
}

int QtUnits::Pixels(float length) const
{
    const double pixels = std::round(double(length) * double(scale_));
    return int(std::clamp(pixels, 0.0, double(QWIDGETSIZE_MAX)));
}

} // namespace kit
