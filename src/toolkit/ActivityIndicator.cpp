/*
 * Draws a ring of Segments dots around the widget's centre and moves it on one segment every
 * FrameMs milliseconds while running. SetIsRunning starts or stops the timer and repaints. Each
 * timeout calls Advance, which moves _phase and repaints, and paintEvent fades each dot by how far
 * it lies behind _phase.
 */
#include "toolkit/ActivityIndicator.h"

#include <QPainter>
#include <QTimer>
#include <QtMath>

namespace {
constexpr int FrameMs = 80;
}

ActivityIndicator::ActivityIndicator(QWidget* parent) : QWidget(parent) {
    _timer = new QTimer(this);
    _timer->setInterval(FrameMs);
    connect(_timer, &QTimer::timeout, this, &ActivityIndicator::Advance);
}

void ActivityIndicator::SetIsRunning(bool running) {
    // An unchanged value means no timer change, no repaint and no signal.
    if (running == _isRunning) {
        return;
    }
    _isRunning = running;
    if (running) {
        _timer->start();
    } else {
        _timer->stop();
    }
    update();
    emit IsRunningChanged(running);
}

void ActivityIndicator::SetColor(const QColor& color) {
    _color = color;
    update();
}

QSize ActivityIndicator::sizeHint() const {
    return {40, 40};
}

void ActivityIndicator::Advance() {
    // Wraps from Segments - 1 back to 0.
    _phase = (_phase + 1) % Segments;
    update();
}

void ActivityIndicator::paintEvent(QPaintEvent*) {
    if (!_isRunning) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const qreal side = qMin(width(), height());
    // Dots are an eighth of the shorter side, and the ring leaves one dot radius clear of the
    // edge. At the 40-pixel size hint, dots of radius 5 sit on a ring of radius 15 and just reach
    // the edge at 20.
    const qreal dot = side / 8.0;
    const qreal radius = side / 2.0 - dot;
    painter.translate(width() / 2.0, height() / 2.0);
    for (int i = 0; i < Segments; ++i) {
        // The newest segment is opaque; the ones behind it fade like a trail.
        const int age = (_phase - i + Segments) % Segments;
        QColor shade = _color;
        // Age 0 keeps the colour's own alpha; age 11 of 12 keeps one twelfth of it.
        shade.setAlphaF(_color.alphaF() * (1.0 - static_cast<qreal>(age) / Segments));
        painter.setBrush(shade);
        // Minus a quarter turn puts segment 0 at the top, and with Qt's downward y axis the
        // segments run clockwise.
        const qreal angle = 2 * M_PI * i / Segments - M_PI / 2;
        painter.drawEllipse(QPointF(radius * qCos(angle), radius * qSin(angle)), dot, dot);
    }
}
