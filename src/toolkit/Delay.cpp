/*
 * Waits for a duration multiplied by one process-wide scale.
 */
#include "toolkit/Delay.h"

#include <QCoroTimer>

namespace {
double CurrentScale = 1.0;
}

QCoro::Task<> Delay::WaitAsync(std::chrono::milliseconds duration) {
    // The product is truncated: 1 ms at scale 0.4 becomes 0.
    const auto scaled = std::chrono::milliseconds(
        static_cast<std::chrono::milliseconds::rep>(duration.count() * CurrentScale));
    co_await QCoro::sleepFor(scaled);
}

void Delay::SetScale(double scale) {
    // Negative scales are clamped to 0.
    CurrentScale = scale < 0 ? 0 : scale;
}

double Delay::Scale() {
    return CurrentScale;
}
