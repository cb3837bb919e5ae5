#pragma once

#include "device/TaskCompletionSource.h"
#include "toolkit/ContentPage.h"
#include "toolkit/ShellItem.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <vector>

class QLabel;
class QPushButton;
class QStackedWidget;
class QWindow;

// The navigation shell: the window's one page. It holds the top-level items and a stack of
// pushed pages over the current item, with a top bar (title, back button) above them.
//
// Addresses of GoToAsync:
//   "//route"            make that item current, drop every pushed page, show the item's page
//   "route?a=x&b=y"      push a new page of a registered route; each query value is set,
//                        still escaped, on the page property mapped to its parameter
//   ".."                 remove the top pushed page (nothing to remove: nothing happens)
// The leaving page's OnDisappearing runs before the new page's OnAppearing; a page that
// appears has its first entry focused first (coming back from a pushed page, the control it
// had focused). Escape clicks the page's cancel button, or goes back from a pushed page that
// declares none; Return and Enter press the focused button, as Space does. A navigation asked while
// another is being carried out (from a hook or a page constructor) waits for it. The second
// click of a double-click whose first click opened a page, or moved the page to its next step,
// presses nothing there.
class Shell : public QWidget {
    Q_OBJECT
public:
    explicit Shell(QWidget* parent = nullptr);
    ~Shell() override;

    // The shell of the running application (the most recently made one still alive).
    static Shell* Current();

    QString Title() const { return _title; }
    void SetTitle(const QString& title);

    void AddItem(ShellItem item);
    const std::vector<ShellItem>& Items() const { return _items; }

    // A route that relative navigation can push; the page is made through the container.
    template <typename TPage> void RegisterRoute(const QString& route) {
        RegisterRoute(route, PageFactoryOf<TPage>());
    }
    void RegisterRoute(const QString& route, PageFactory factory);
    QStringList Routes() const { return _routeOrder; }

    // Completes once the navigation has been carried out; an unknown route or a malformed
    // address fails the task with ArgumentError.
    QCoro::Task<> GoToAsync(QString address);

    // The visible page: the top pushed page, else the current item's page (null before the
    // first item is shown).
    ContentPage* CurrentPage() const;
    // Where the shell stands: "//item" or "//item/route/route".
    QString CurrentLocation() const;
    // The pushed pages, bottom first.
    QList<ContentPage*> PushedPages() const { return _stack; }

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Navigate(const QString& address);
    void GoToItem(const QString& route);
    void Push(const QString& address);
    void Back();
    void ShowPage(ContentPage* next, const std::function<void()>& change);
    ContentPage* ItemPage(int index);
    void Adopt(ContentPage* page);
    void UpdateTopBar();
    void UpdateTopBarHeight();
    void OnEscapePressed();
    void WatchWindow();

    QString _title;
    std::vector<ShellItem> _items;
    std::vector<QPointer<ContentPage>> _itemPages;
    QHash<QString, PageFactory> _routes;
    QStringList _routeOrder;
    int _currentItem = -1;
    QList<ContentPage*> _stack;
    QList<QString> _stackRoutes;
    bool _navigating = false;
    // The turns of navigations asked while another was carried out, oldest first; a turn
    // given is on its way to its waiter.
    QList<TaskCompletionSource<bool>> _pending;
    bool _turnGiven = false;
    // The window whose clicks the shell sees before its controls do.
    QPointer<QWindow> _watchedWindow;
    // Counts the changes of the visible page and of its steps; the count when the last click in
    // the window began.
    quint64 _pageChanges = 0;
    quint64 _pageChangesAtPress = 0;

    QWidget* _topBar = nullptr;
    QPushButton* _backButton = nullptr;
    QLabel* _iconLabel = nullptr;
    QLabel* _titleLabel = nullptr;
    QStackedWidget* _pages = nullptr;
};
