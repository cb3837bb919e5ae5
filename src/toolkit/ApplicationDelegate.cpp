#include "toolkit/ApplicationDelegate.h"

int ApplicationDelegate::RunWith(ApplicationDelegate& delegate) {
    std::unique_ptr<ToolkitApplication> application = delegate.CreateMauiApp();
    return application->Run();
}
