#include "toolkit/ApplicationDelegate.h"

int ApplicationDelegate::RunWith(
    const std::function<std::unique_ptr<ApplicationDelegate>()>& makeDelegate,
    const StartGate& gate) {
    // Made first, so that what the gate keeps there outlives the application.
    QObject scope;
    const std::unique_ptr<ApplicationDelegate> delegate = makeDelegate();
    std::unique_ptr<ToolkitApplication> application = delegate->CreateMauiApp();
    if (gate) {
        if (const std::optional<int> exitCode = gate(scope)) {
            return *exitCode;
        }
    }
    return application->Run();
}
