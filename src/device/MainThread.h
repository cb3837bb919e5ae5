#pragma once

#include <QObject>
#include <functional>

// Work handed to the main thread from any thread (begin-invoke): it runs later, from the
// main thread's event loop, and is dropped when context is destroyed first.
class MainThread {
public:
    static void BeginInvokeOnMainThread(QObject* context, std::function<void()> action);
    static bool IsMainThread();
};
