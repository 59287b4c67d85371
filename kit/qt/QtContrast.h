#pragma once
// Text that can be read on a colour the program fixes, whatever the person's theme: the
// contrast ratio of two colours by WCAG's formula, from 1 (the same) to 21 (black on white).

#include <QColor>

namespace kit {

// WCAG's readable minimum for normal text.
constexpr double kReadableContrast = 4.5;

double ContrastRatio(const QColor& a, const QColor& b);
// `preferred` (the theme's text colour) when it is readable on `backdrop`, else black or
// white, whichever contrasts more.
QColor ReadableOn(const QColor& backdrop, const QColor& preferred);

} // namespace kit
