// One frame of the whole About card, as the 60 Hz clock asks for it.
#include "onboarding/AboutView.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

void BM_AboutCardFrame(benchmark::State &state)
{
    const qreal ratio = qreal(state.range(0));
    AboutView card({}, [] { return std::unique_ptr<AboutAudio>(); });
    QImage frame(QSize(AboutView::cardWidth, AboutView::cardHeight) * ratio, QImage::Format_ARGB32_Premultiplied);
    frame.setDevicePixelRatio(ratio);
    double time = 788918400; // a day in 2026
    for (auto _ : state) {
        QPainter painter(&frame);
        card.paintFrame(painter, time);
        time += 1.0 / 60;
    }
    state.SetLabel("device pixel ratio " + std::to_string(int(ratio)));
}
BENCHMARK(BM_AboutCardFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace
