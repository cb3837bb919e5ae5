#include "toolkit/Window.h"

#include <QVBoxLayout>

Window::Window(std::unique_ptr<QWidget> page) : _page(page.release()) {
    setObjectName(QStringLiteral("Window"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_page);
    setWindowTitle(_page->windowTitle());
    connect(_page, &QWidget::windowTitleChanged, this, &QWidget::setWindowTitle);
    // A phone-sized window by default; the user may resize it, but not narrower than that: the
    // pages are laid out for it (a QR code of a long card needs about all of it).
    setMinimumWidth(DefaultSize.width());
    resize(DefaultSize);
}

void Window::BringToFront() {
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}
