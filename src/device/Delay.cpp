#include "device/Delay.h"

#include <QCoroTimer>
#include <QTimer>

namespace {
double CurrentScale = 1.0;
}

QCoro::Task<> Delay::WaitAsync(std::chrono::milliseconds duration) {
    const auto scaled = std::chrono::milliseconds(
        static_cast<std::chrono::milliseconds::rep>(duration.count() * CurrentScale));
    // A coarse timer may fire up to 5 % early; a pause the user is promised must not.
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    timer.start(scaled);
    co_await qCoro(timer).waitForTimeout();
}

void Delay::SetScale(double scale) {
    CurrentScale = scale < 0 ? 0 : scale;
}

double Delay::Scale() {
    return CurrentScale;
}
