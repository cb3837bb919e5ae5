#include "toolkit/Shell.h"

#include "core/ArgumentError.h"
#include "core/InvalidOperationError.h"
#include "toolkit/Application.h"
#include "toolkit/ReadableColumn.h"
#include "toolkit/StartDetached.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMetaClassInfo>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <QShortcut>
#include <QStackedWidget>
#include <QUrlQuery>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <utility>

namespace {
QPointer<Shell> CurrentShell;
constexpr int IconSize = 20;

ServiceProvider& Services() {
    Application* application = Application::Current();
    if (application == nullptr || !application->Services()) {
        throw InvalidOperationError("No application is running to supply the page.");
    }
    return *application->Services();
}

// The page property that a query parameter sets, declared by the page as
// Q_CLASSINFO("QueryProperty:<parameter>", "<property>").
QByteArray QueryPropertyOf(const QMetaObject* meta, const QString& parameter) {
    const QByteArray key = "QueryProperty:" + parameter.toUtf8();
    const int index = meta->indexOfClassInfo(key.constData());
    return index < 0 ? QByteArray() : QByteArray(meta->classInfo(index).value());
}
} // namespace

Shell::Shell(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Shell"));
    // The shell style's background reaches a plain widget only with this attribute.
    setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    _topBar = new QWidget(this);
    _topBar->setObjectName(QStringLiteral("ShellTopBar"));
    _topBar->setAttribute(Qt::WA_StyledBackground);
    auto* bar = new QHBoxLayout(_topBar);
    bar->setContentsMargins(8, 6, 8, 6);
    _backButton = new QPushButton(QStringLiteral("\u2190"), _topBar);
    _backButton->setObjectName(QStringLiteral("ShellBackButton"));
    // An arrow alone: named for a screen reader, and for the pointer in its tooltip.
    _backButton->setAccessibleName(QStringLiteral("Back"));
    _backButton->setToolTip(_backButton->accessibleName());
    _backButton->setFlat(true);
    _iconLabel = new QLabel(_topBar);
    _iconLabel->setObjectName(QStringLiteral("ShellIconLabel"));
    _titleLabel = new QLabel(_topBar);
    _titleLabel->setObjectName(QStringLiteral("ShellTitleLabel"));
    _titleLabel->setTextFormat(Qt::PlainText);
    bar->addWidget(_backButton);
    bar->addWidget(_iconLabel);
    bar->addWidget(_titleLabel, 1);
    layout->addWidget(_topBar);

    _pages = new QStackedWidget(this);
    _pages->setObjectName(QStringLiteral("ShellPages"));
    layout->addWidget(_pages, 1);

    connect(_backButton, &QPushButton::clicked, this, [this] {
        StartDetached(GoToAsync(QStringLiteral("..")), QStringLiteral("Going back"));
    });
    // A window shortcut, so that Escape works wherever the focus is in the window (or when no
    // control has it), but not inside an alert or an open drop-down.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &Shell::OnEscapePressed);
    CurrentShell = this;
    UpdateTopBar();
}

Shell::~Shell() {
    // Waiting navigations end without effect, as on a shell that is gone.
    for (const TaskCompletionSource<bool>& pending : std::exchange(_pending, {})) {
        pending.SetResult(false);
    }
}

Shell* Shell::Current() {
    return CurrentShell.data();
}

void Shell::SetTitle(const QString& title) {
    _title = title;
    setWindowTitle(title);
    UpdateTopBar();
}

void Shell::AddItem(ShellItem item) {
    _items.push_back(std::move(item));
    _itemPages.emplace_back();
}

void Shell::RegisterRoute(const QString& route, PageFactory factory) {
    if (!_routes.contains(route)) {
        _routeOrder.append(route);
    }
    _routes.insert(route, std::move(factory));
}

QCoro::Task<> Shell::GoToAsync(QString address) {
    QPointer<Shell> self(this);
    if (_navigating || _turnGiven || !_pending.isEmpty()) {
        // Asked while another navigation is carried out (from a hook or a page constructor):
        // it waits its turn behind those asked before it. A shell that goes ends the wait.
        const TaskCompletionSource<bool> turn;
        _pending.append(turn);
        if (!co_await turn.Task() || !self) {
            co_return;
        }
        self->_turnGiven = false;
    }
    self->Navigate(address);
}

void Shell::Navigate(const QString& address) {
    _navigating = true;
    const auto done = qScopeGuard([this] {
        _navigating = false;
        // The next waiting navigation goes on from the event loop, after this one's caller.
        if (!_pending.isEmpty()) {
            _turnGiven = true;
            _pending.takeFirst().SetResult(true);
        }
    });
    if (address == QLatin1String("..")) {
        Back();
    } else if (address.startsWith(QLatin1String("//"))) {
        GoToItem(address.mid(2));
    } else {
        Push(address);
    }
}

void Shell::GoToItem(const QString& route) {
    int index = -1;
    for (int i = 0; i < static_cast<int>(_items.size()); ++i) {
        if (_items[i].Route == route) {
            index = i;
        }
    }
    if (index < 0) {
        throw ArgumentError("No shell item has the route '" + route.toStdString() + "'.");
    }
    ContentPage* page = ItemPage(index);
    ShowPage(page, [this, index] {
        for (ContentPage* pushed : std::as_const(_stack)) {
            _pages->removeWidget(pushed);
            pushed->deleteLater();
        }
        _stack.clear();
        _stackRoutes.clear();
        _currentItem = index;
    });
}

void Shell::Push(const QString& address) {
    const qsizetype mark = address.indexOf(QLatin1Char('?'));
    const QString route = mark < 0 ? address : address.left(mark);
    const QUrlQuery query(mark < 0 ? QString() : address.mid(mark + 1));
    const auto factory = _routes.constFind(route);
    bool isItem = false;
    for (const ShellItem& item : _items) {
        isItem = isItem || item.Route == route;
    }
    if (factory == _routes.constEnd() || isItem) {
        throw ArgumentError("No page route '" + route.toStdString() + "' is registered.");
    }
    if (_currentItem < 0) {
        throw InvalidOperationError("No shell item is shown to push '" + route.toStdString() +
                                    "' on.");
    }
    std::unique_ptr<ContentPage> page = (*factory)(Services());
    for (const auto& [name, value] : query.queryItems(QUrl::FullyEncoded)) {
        const QByteArray property = QueryPropertyOf(page->metaObject(), name);
        if (!property.isEmpty()) {
            page->setProperty(property.constData(), value);
        }
    }
    ContentPage* raw = page.release();
    Adopt(raw);
    ShowPage(raw, [this, raw, route] {
        _stack.append(raw);
        _stackRoutes.append(route);
    });
}

void Shell::Back() {
    if (_stack.isEmpty()) {
        return;
    }
    ContentPage* top = _stack.last();
    ContentPage* below = _stack.size() > 1 ? _stack[_stack.size() - 2] : ItemPage(_currentItem);
    ShowPage(below, [this, top] {
        _stack.removeLast();
        _stackRoutes.removeLast();
        _pages->removeWidget(top);
        top->deleteLater();
    });
}

void Shell::ShowPage(ContentPage* next, const std::function<void()>& change) {
    ContentPage* previous = CurrentPage();
    if (previous == next) {
        change();
        return;
    }
    if (previous != nullptr) {
        previous->OnDisappearing();
    }
    const bool leavingPushed = _stack.contains(previous);
    change();
    ++_pageChanges;
    _pages->setCurrentWidget(next);
    UpdateTopBar();
    // Coming back from a pushed page, the keyboard goes on where it was.
    const bool returning = leavingPushed && !_stack.contains(previous);
    QWidget* kept = returning ? next->focusWidget() : nullptr;
    if (kept != nullptr && kept != next && kept->isVisibleTo(next) && kept->isEnabled()) {
        kept->setFocus(Qt::OtherFocusReason);
    } else {
        next->FocusFirstEntry();
    }
    next->OnAppearing();
}

ContentPage* Shell::ItemPage(int index) {
    QPointer<ContentPage>& page = _itemPages[static_cast<size_t>(index)];
    if (page.isNull()) {
        const ShellItem& item = _items[static_cast<size_t>(index)];
        std::unique_ptr<ContentPage> made =
            item.CreatePage ? item.CreatePage(Services()) : std::make_unique<ContentPage>();
        page = made.release();
        Adopt(page);
    }
    return page;
}

void Shell::Adopt(ContentPage* page) {
    ReadableColumn::Apply(page);
    _pages->addWidget(page);
    connect(page, &ContentPage::ChromeChanged, this, [this, page] {
        if (page == CurrentPage()) {
            UpdateTopBar();
        }
    });
    connect(page, &ContentPage::StepChanged, this, [this, page] {
        if (page == CurrentPage()) {
            ++_pageChanges;
        }
    });
}

ContentPage* Shell::CurrentPage() const {
    if (!_stack.isEmpty()) {
        return _stack.last();
    }
    return _currentItem < 0 ? nullptr : _itemPages[static_cast<size_t>(_currentItem)].data();
}

QString Shell::CurrentLocation() const {
    if (_currentItem < 0) {
        return QString();
    }
    QString location = QStringLiteral("//") + _items[static_cast<size_t>(_currentItem)].Route;
    for (const QString& route : _stackRoutes) {
        location += QLatin1Char('/') + route;
    }
    return location;
}

void Shell::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    WatchWindow();
    // Until a navigation decides otherwise the first item is current.
    if (CurrentPage() == nullptr && !_items.empty() && !_navigating) {
        try {
            Navigate(QStringLiteral("//") + _items.front().Route);
        } catch (const std::exception& error) {
            qWarning("The first shell item cannot be shown: %s", error.what());
        }
    }
}

void Shell::OnEscapePressed() {
    ContentPage* page = CurrentPage();
    if (page == nullptr) {
        return;
    }
    QAbstractButton* cancel = page->CancelButton();
    if (cancel != nullptr && cancel->isVisibleTo(page) && cancel->isEnabled()) {
        cancel->click();
    } else if (!_stack.isEmpty()) {
        StartDetached(GoToAsync(QStringLiteral("..")), QStringLiteral("Going back"));
    }
}

void Shell::WatchWindow() {
    // Clicks reach the window, which hands them to the control under the pointer; the shell
    // sees them first there. The window exists once the shell is shown, and is another one
    // after the shell has moved to another window.
    QWindow* handle = window()->windowHandle();
    if (handle == _watchedWindow) {
        return;
    }
    if (_watchedWindow) {
        _watchedWindow->removeEventFilter(this);
    }
    _watchedWindow = handle;
    if (handle != nullptr) {
        handle->installEventFilter(this);
    }
}

bool Shell::eventFilter(QObject* watched, QEvent* event) {
    // The window's own events, before it hands them to a control (and gives that control the
    // focus).
    const QEvent::Type type = event->type();
    if ((type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick) ||
        watched != window()->windowHandle()) {
        return false;
    }
    if (type == QEvent::MouseButtonPress) {
        // The second press of a double-click belongs to the click before it.
        if (!static_cast<QMouseEvent*>(event)->flags().testFlag(Qt::MouseEventCreatedDoubleClick)) {
            _pageChangesAtPress = _pageChanges;
        }
        return false;
    }
    // A control takes the second click of a double-click as a press, and the page under the
    // pointer may have changed since the first: after a click that opened a page it is dropped.
    return _pageChangesAtPress != _pageChanges;
}

void Shell::keyPressEvent(QKeyEvent* event) {
    // A button takes Return and Enter itself only inside a dialog; on a desktop they press
    // the focused button everywhere. The button has ignored the key, so it comes here. The
    // window's focus, not the application's: keys reach a window that nothing has activated.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    auto* button = qobject_cast<QAbstractButton*>(window()->focusWidget());
    if (enter && plain && button != nullptr && isAncestorOf(button) && button->isVisible() &&
        button->isEnabled()) {
        // Held down, the key presses once, as Space does.
        if (!event->isAutoRepeat()) {
            button->click();
        }
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Shell::UpdateTopBar() {
    ContentPage* page = CurrentPage();
    const ShellItem* item = _currentItem < 0 ? nullptr : &_items[static_cast<size_t>(_currentItem)];
    const bool pushed = !_stack.isEmpty();
    QString title = page ? page->Title() : QString();
    if (title.isEmpty() && item && !pushed) {
        title = item->Title;
    }
    _titleLabel->setText(title.isEmpty() ? _title : title);
    _backButton->setVisible(pushed);
    const QString icon = item && !pushed ? item->IconPath : QString();
    _iconLabel->setVisible(!icon.isEmpty());
    _iconLabel->setPixmap(icon.isEmpty() ? QPixmap() : QIcon(icon).pixmap(IconSize, IconSize));
    _topBar->setVisible(page == nullptr || page->NavBarIsVisible());
    UpdateTopBarHeight();
}

void Shell::UpdateTopBarHeight() {
    // One height on every page, whether the bar shows the back button, the icon or the
    // title alone, so that the page below does not move from page to page.
    _backButton->ensurePolished();
    _titleLabel->ensurePolished();
    const QMargins margins = _topBar->layout()->contentsMargins();
    const int content =
        std::max({_backButton->sizeHint().height(), IconSize, _titleLabel->sizeHint().height()});
    _topBar->setFixedHeight(content + margins.top() + margins.bottom());
}

void Shell::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange) {
        UpdateTopBarHeight();
    }
}
