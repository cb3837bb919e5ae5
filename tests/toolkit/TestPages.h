#pragma once

#include "toolkit/Application.h"
#include "toolkit/ContentPage.h"
#include "toolkit/Shell.h"

#include <QStringList>
#include <functional>
#include <memory>

// What the test pages report, in order: "<name>:appearing", "<name>:disappearing", ...
struct HookLog {
    QStringList Events;
    int Made = 0;
    // Run after a page has recorded its appearing, with that page's name.
    std::function<void(const QString&)> AfterAppearing;
};

// A page that records its hooks and its construction under the name it is given.
class RecordingPage : public ContentPage {
    Q_OBJECT
public:
    RecordingPage(std::shared_ptr<HookLog> log, QString name)
        : _log(std::move(log)), _name(std::move(name)) {
        _name += QString::number(++_log->Made);
        SetTitle(_name);
    }
    QString Name() const { return _name; }

protected:
    std::shared_ptr<HookLog> _log;

    void OnAppearing() override {
        _log->Events.append(_name + QStringLiteral(":appearing"));
        if (_log->AfterAppearing) {
            _log->AfterAppearing(_name);
        }
    }
    void OnDisappearing() override { _log->Events.append(_name + QStringLiteral(":disappearing")); }

private:
    QString _name;
};

class FirstPage : public RecordingPage {
    Q_OBJECT
public:
    explicit FirstPage(std::shared_ptr<HookLog> log) : RecordingPage(std::move(log), "first") {}
};

class SecondPage : public RecordingPage {
    Q_OBJECT
public:
    explicit SecondPage(std::shared_ptr<HookLog> log) : RecordingPage(std::move(log), "second") {}
};

class PushedPage : public RecordingPage {
    Q_OBJECT
public:
    explicit PushedPage(std::shared_ptr<HookLog> log) : RecordingPage(std::move(log), "pushed") {}
};

// Receives a contact's name and key from the query, as the contact pages do.
class QueryPage : public ContentPage {
    Q_OBJECT
    Q_PROPERTY(QString ContactName MEMBER ContactName)
    Q_PROPERTY(QString ContactKey MEMBER ContactKey)
    Q_CLASSINFO("QueryProperty:name", "ContactName")
    Q_CLASSINFO("QueryProperty:key", "ContactKey")
public:
    QString ContactName;
    QString ContactKey;
    // The properties as they were when the page was shown.
    QString NameOnAppearing;
    QString KeyOnAppearing;

protected:
    void OnAppearing() override {
        NameOnAppearing = ContactName;
        KeyOnAppearing = ContactKey;
    }
};

// Asks for a navigation from inside its appearing hook, as the contact list's vault gate does.
class RedirectingPage : public RecordingPage {
    Q_OBJECT
public:
    explicit RedirectingPage(std::shared_ptr<HookLog> log)
        : RecordingPage(std::move(log), "redirecting") {}

protected:
    void OnAppearing() override {
        RecordingPage::OnAppearing();
        Shell::Current()->GoToAsync(QStringLiteral("//second"));
        // Still on this page: the navigation waits for the current one to finish.
        _log->Events.append(Shell::Current()->CurrentLocation());
    }
};

// A shell with three items (the third redirects) and two pushed routes.
class TestShell : public Shell {
    Q_OBJECT
public:
    TestShell() {
        SetTitle(QStringLiteral("Test shell"));
        AddItem(ShellItem::PageItem<FirstPage>(QStringLiteral("first")));
        AddItem(ShellItem::ContainerItem<SecondPage>(QStringLiteral("second"),
                                                     QStringLiteral("Second item")));
        AddItem(ShellItem::PageItem<RedirectingPage>(QStringLiteral("redirecting")));
        RegisterRoute<PushedPage>(QStringLiteral("pushed"));
        RegisterRoute<QueryPage>(QStringLiteral("query"));
    }
};

class TestApplication : public Application {
    Q_OBJECT
public:
    using Application::Application;
    int StartCount = 0;

protected:
    std::unique_ptr<Window> CreateWindow(const ActivationState&) override {
        return std::make_unique<Window>(Services()->CreateRequiredService<TestShell>());
    }
    void OnStart() override { ++StartCount; }
};
