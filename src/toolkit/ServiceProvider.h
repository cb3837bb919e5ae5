#pragma once

#include <QList>
#include <QString>
#include <cxxabi.h>
#include <functional>
#include <memory>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

class ServiceProvider;

enum class ServiceLifetime {
    Singleton, // one instance for the life of the provider
    Transient  // a new instance for every resolution
};

// The readable C++ name of a type, for error messages.
template <typename T> QString TypeNameOf() {
    int status = 0;
    char* name = abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status);
    const QString result = QString::fromUtf8(status == 0 && name ? name : typeid(T).name());
    std::free(name);
    return result;
}

struct ServiceRegistration {
    std::type_index Type = typeid(void);
    QString TypeName;
    ServiceLifetime Lifetime = ServiceLifetime::Singleton;
    // Makes a new instance, answered as a pointer to the registered type.
    std::function<void*(ServiceProvider&)> Create;
    std::function<void(void*)> Destroy;
};

// Supplies registered types with their constructor arguments. Used on the main thread only.
class ServiceProvider {
public:
    explicit ServiceProvider(const std::vector<ServiceRegistration>& registrations);
    ServiceProvider(const ServiceProvider&) = delete;
    ServiceProvider& operator=(const ServiceProvider&) = delete;
    ~ServiceProvider();

    // The one instance of a singleton, or a new instance of a transient registration (shared
    // by the caller). Throws InvalidOperationError naming the type when it is not registered.
    template <typename T> std::shared_ptr<T> GetRequiredService() {
        return std::static_pointer_cast<T>(GetRequiredService(std::type_index(typeid(T))));
    }
    std::shared_ptr<void> GetRequiredService(std::type_index type);

    // A new instance of a transient registration, owned by the caller (pages, the shell).
    template <typename T> std::unique_ptr<T> CreateRequiredService() {
        return std::unique_ptr<T>(static_cast<T*>(CreateTransient(std::type_index(typeid(T)))));
    }

    QList<std::type_index> RegisteredTypes() const;

private:
    const ServiceRegistration& Find(std::type_index type) const;
    void* CreateTransient(std::type_index type);

    std::unordered_map<std::type_index, ServiceRegistration> _registrations;
    std::unordered_map<std::type_index, std::shared_ptr<void>> _singletons;
    // Singletons in the order they were made, released in reverse.
    std::vector<std::shared_ptr<void>> _creationOrder;
};
