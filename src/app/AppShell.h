#pragma once

#include "toolkit/Shell.h"

#include <QColor>
#include <QList>
#include <QPair>
#include <QString>
#include <memory>

class PinService;

// The application's navigation shell: six items, the route registry, and the start
// navigation to the PIN unlock or PIN set-up page.
class AppShell : public Shell {
    Q_OBJECT
public:
    explicit AppShell(std::shared_ptr<PinService> pinService);

    // The shell's colour style, kept as a resource; nothing applies it (the shell's chrome
    // takes the theme's implicit shell style). Setter property and value, in order; the tab
    // bar's green is the theme's.
    static QList<QPair<QString, QColor>> ShellColours();

    // Whether the start navigation has finished (tests wait for it).
    bool IsStartNavigationDone() const { return _startNavigationDone; }

private:
    void InitializeComponent();
    QCoro::Task<> NavigateToStartPage();

    std::shared_ptr<PinService> _pinService;
    bool _startNavigationDone = false;
};
