#include "UpdateServerScope.h"
#include "device/UpdateServer.h"

#include <QApplication>
#include <gtest/gtest.h>

// Defaults of the sanitizer runtimes, read before main; the environment can still override.
extern "C" const char* __asan_default_options() {
    return "detect_leaks=1:detect_stack_use_after_return=0";
}
extern "C" const char* __ubsan_default_options() {
    return "halt_on_error=1:print_stacktrace=1";
}
extern "C" const char* __lsan_default_options() {
    return "suppressions=" TOVRANI_LSAN_SUPPRESSIONS ":print_suppressions=0";
}

// Every test program runs inside a QApplication named like the application, so that the
// data directory and the keyring service match what the application uses.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication::setApplicationName(QStringLiteral("Tovrani"));
    QApplication app(argc, argv);
    UpdateServer::SetTestOverride(NoUpdateServerPrefix);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // What waits for an event loop to be deleted goes before the application does: a finished
    // update request's network manager still has a thread that would run into its teardown.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return result;
}
