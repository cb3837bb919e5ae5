#pragma once

#include <QWidget>
#include <memory>

// The application's top-level window around its one page (the shell). Its title follows
// the page's window title.
class Window : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize DefaultSize{420, 780};

    explicit Window(std::unique_ptr<QWidget> page);
    QWidget* Page() const { return _page; }
    // Shows the window in front of the others, restored if it was minimised.
    void BringToFront();

private:
    QWidget* _page;
};
