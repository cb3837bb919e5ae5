#pragma once

#include <QColor>
#include <QWidget>

class QTimer;

// A busy indicator: while running it shows a turning ring of dots in its colour; stopped, it
// shows nothing but keeps its place in the layout.
class ActivityIndicator : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool IsRunning READ IsRunning WRITE SetIsRunning NOTIFY IsRunningChanged)
    Q_PROPERTY(QColor Color READ Color WRITE SetColor)
public:
    static constexpr int Segments = 12;

    explicit ActivityIndicator(QWidget* parent = nullptr);

    bool IsRunning() const { return _isRunning; }
    void SetIsRunning(bool running);

    QColor Color() const { return _color; }
    void SetColor(const QColor& color);

    // The segment drawn brightest; it advances while the indicator runs.
    int Phase() const { return _phase; }

    QSize sizeHint() const override;

signals:
    void IsRunningChanged(bool running);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Advance();

    QTimer* _timer = nullptr;
    QColor _color = Qt::gray;
    bool _isRunning = false;
    int _phase = 0;
};
