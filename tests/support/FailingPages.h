#pragma once

#include "toolkit/ContentPage.h"
#include "toolkit/ServiceCollection.h"
#include "toolkit/ShellItem.h"

#include <QString>
#include <memory>
#include <stdexcept>

// Navigations that fail the way a page constructor that throws makes them fail: the shell
// passes the error to whoever navigated.
namespace FailingPages {

inline const QString Message = QStringLiteral("The page cannot be made.");

[[noreturn]] inline void Fail() {
    throw std::runtime_error(Message.toStdString());
}

// Registered on a pushed route of the running shell, every push of that route fails.
inline PageFactory Factory() {
    return [](ServiceProvider&) -> std::unique_ptr<ContentPage> { Fail(); };
}

// A TPage whose constructor throws while Refuse is set. Registered in place of TPage before
// the application starts, it also breaks a shell item's page, which is made on first showing.
template <typename TPage, typename... TArgument> class UnbuildablePage : public TPage {
public:
    static inline bool Refuse = true;

    explicit UnbuildablePage(std::shared_ptr<TArgument>... arguments)
        : TPage(std::move(arguments)...) {
        if (Refuse) {
            Fail();
        }
    }
};

// For AppHarness::ReplaceServices.
template <typename TPage, typename... TArgument> void Replace(ServiceCollection& services) {
    services.AddTransient<TPage, UnbuildablePage<TPage, TArgument...>, Args<TArgument...>>();
}

} // namespace FailingPages
