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

private:
    QWidget* _page;
};
