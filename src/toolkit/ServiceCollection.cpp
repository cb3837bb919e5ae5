#include "toolkit/ServiceCollection.h"

// The provider copies the registrations, so later additions never reach it.
std::shared_ptr<ServiceProvider> ServiceCollection::BuildServiceProvider() const {
    return std::make_shared<ServiceProvider>(_registrations);
}
