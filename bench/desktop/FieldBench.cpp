// A text field holding thousands of colour emoji, as a paste or a long answer leaves it: one
// paint (what every cursor blink and every repaint of the window costs), and one edit (a key
// typed at its end), for the desktop's field (kit::QtLineField) beside a plain QLineEdit.
// Qt's offscreen platform; the emoji come from whatever colour font fontconfig gives (Noto
// Color Emoji on Debian), which the benchmark names in its context.

#include <QApplication>
#include <QFontDatabase>
#include <QImage>
#include <QLineEdit>
#include <benchmark/benchmark.h>
#include <climits>
#include <memory>

#include "kit/qt/QtLineField.h"

namespace {

// `count` emoji, the 64 of the transport block over and over, which only a colour
// emoji font has (the faces are also in DejaVu Sans, drawn plain).
QString Emoji(int count)
{
    QString text;
    for (int i = 0; i < count; ++i) {
        const char32_t face = U'\U0001F680' + char32_t(i % 64);
        text += QString::fromUcs4(&face, 1);
    }
    return text;
}

template <class Field> std::unique_ptr<QLineEdit> Make(int count)
{
    auto field = std::make_unique<Field>(nullptr);
    field->setMaxLength(INT_MAX);
    field->resize(600, 40);
    field->setText(Emoji(count));
    field->setFocus();
    return field;
}

template <class Field> void Paint(benchmark::State& state)
{
    const std::unique_ptr<QLineEdit> field = Make<Field>(int(state.range(0)));
    QImage image(field->size(), QImage::Format_ARGB32_Premultiplied);
    field->render(&image); // the first paint loads the glyphs once
    for (auto _ : state) {
        field->render(&image);
        benchmark::ClobberMemory();
    }
}

template <class Field> void TypeAtEnd(benchmark::State& state)
{
    const std::unique_ptr<QLineEdit> field = Make<Field>(int(state.range(0)));
    QImage image(field->size(), QImage::Format_ARGB32_Premultiplied);
    field->end(false);
    for (auto _ : state) {
        field->insert(QStringLiteral("a"));
        field->render(&image);
        state.PauseTiming();
        field->backspace();
        field->render(&image);
        state.ResumeTiming();
    }
}

BENCHMARK_TEMPLATE(Paint, kit::QtLineField)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(Paint, QLineEdit)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(TypeAtEnd, kit::QtLineField)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(TypeAtEnd, QLineEdit)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::AddCustomContext("emoji font",
        QFontDatabase::families().contains(QStringLiteral("Noto Color Emoji"))
            ? "Noto Color Emoji"
            : "none installed (fonts-noto-color-emoji): the figures are for plain glyphs");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
