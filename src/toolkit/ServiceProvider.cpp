/*
 * Resolves registered types to instances. Construction builds a map from type to registration.
 * Singletons are cached by type and also held in creation order, so teardown can release them
 * newest first. GetRequiredService returns shared ownership, while CreateTransient hands the
 * caller a raw pointer to own.
 */
#include "toolkit/ServiceProvider.h"

#include "core/InvalidOperationError.h"

ServiceProvider::ServiceProvider(const std::vector<ServiceRegistration>& registrations) {
    // A later registration of a type replaces an earlier one.
    for (const auto& registration : registrations) {
        // Example: two registrations of the same interface leave only the second.
        _registrations.insert_or_assign(registration.Type, registration);
    }
}

ServiceProvider::~ServiceProvider() {
    // Once the map is cleared, the vector holds the provider's remaining references, and popping
    // from the back releases the newest singleton first; a singleton is pushed only after its own
    // dependencies, so dependents go before what they use.
    _singletons.clear();
    while (!_creationOrder.empty()) {
        _creationOrder.pop_back();
    }
}

const ServiceRegistration& ServiceProvider::Find(std::type_index type) const {
    const auto found = _registrations.find(type);
    if (found == _registrations.end()) {
        int status = 0;
        // demangle may fail, in which case the mangled name is used instead.
        char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
        const std::string readable = status == 0 && name ? name : type.name();
        std::free(name);
        throw InvalidOperationError("No service for type '" + readable + "' has been registered.");
    }
    return found->second;
}

std::shared_ptr<void> ServiceProvider::GetRequiredService(std::type_index type) {
    const ServiceRegistration& registration = Find(type);
    if (registration.Lifetime == ServiceLifetime::Transient) {
        // The provider keeps no reference, so the instance lives as long as the caller's shared
        // pointers.
        return std::shared_ptr<void>(registration.Create(*this), registration.Destroy);
    }
    if (const auto existing = _singletons.find(type); existing != _singletons.end()) {
        return existing->second;
    }
    // Create runs before caching, so any singleton dependencies it resolves are cached and pushed
    // ahead of this one.
    std::shared_ptr<void> instance(registration.Create(*this), registration.Destroy);
    _singletons.emplace(type, instance);
    _creationOrder.push_back(instance);
    return instance;
}

void* ServiceProvider::CreateTransient(std::type_index type) {
    const ServiceRegistration& registration = Find(type);
    // A singleton's instance belongs to the provider, so handing out sole ownership of it is
    // refused.
    if (registration.Lifetime != ServiceLifetime::Transient) {
        throw InvalidOperationError("The service '" + registration.TypeName.toStdString() +
                                    "' is a single instance and cannot be owned by the caller.");
    }
    return registration.Create(*this);
}

QList<std::type_index> ServiceProvider::RegisteredTypes() const {
    QList<std::type_index> types;
    // Comes in the map's unordered iteration order, not the registration order.
    for (const auto& [type, registration] : _registrations) {
        types.append(type);
    }
    return types;
}
