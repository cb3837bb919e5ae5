/*
 * Builds a list of registrations from template arguments, each pairing a service type with a
 * lifetime, a constructor and a deleter. Add decides from the second type whether it is an Args
 * list or the implementation, and AddWith produces the Create and Destroy functions. Create
 * resolves each constructor argument from the provider in the order of the Args list.
 */
#pragma once

#include "toolkit/ServiceProvider.h"

#include <memory>
#include <type_traits>
#include <vector>

// The constructor argument types of a registration, each resolved from the provider and
// passed as std::shared_ptr<T>, in this order.
template <typename... T> struct Args {};

// The registrations of the composition root.
//   AddSingleton<VaultService>()                                  no constructor arguments
//   AddSingleton<IContactExchange, NullContactExchange>()         an interface and its class
//   AddTransient<MessagePage, Args<TextCipherService, VaultService>>()
//   AddTransient<IFoo, Foo, Args<Bar>>()                          both
class ServiceCollection {
public:
    // TSecond is either an Args list or the implementation class; TThird is used only in the
    // latter case.
    template <typename TService, typename TSecond = Args<>, typename TThird = Args<>>
    ServiceCollection& AddSingleton() {
        return Add<TService, TSecond, TThird>(ServiceLifetime::Singleton);
    }
    template <typename TService, typename TSecond = Args<>, typename TThird = Args<>>
    ServiceCollection& AddTransient() {
        return Add<TService, TSecond, TThird>(ServiceLifetime::Transient);
    }

    // Every registration in the order made.
    std::shared_ptr<ServiceProvider> BuildServiceProvider() const;

private:
    template <typename T> struct IsArgs : std::false_type {};
    template <typename... T> struct IsArgs<Args<T...>> : std::true_type {};

    template <typename TService, typename TSecond, typename TThird>
    ServiceCollection& Add(ServiceLifetime lifetime) {
        // Example: AddTransient<MessagePage, Args<TextCipherService, VaultService>>() comes here,
        // and MessagePage serves as its own implementation.
        if constexpr (IsArgs<TSecond>::value) {
            static_assert(std::is_same_v<TThird, Args<>>, "the arguments come last");
            AddWith<TService, TService>(lifetime, TSecond{});
        } else {
            // Example: AddSingleton<IContactExchange, NullContactExchange>() comes here, with
            // TThird defaulting to Args<>.
            static_assert(IsArgs<TThird>::value, "the third type must be Args<...>");
            AddWith<TService, TSecond>(lifetime, TThird{});
        }
        return *this;
    }

    template <typename TService, typename TImplementation, typename... TArgument>
    void AddWith(ServiceLifetime lifetime, Args<TArgument...>) {
        static_assert(std::is_base_of_v<TService, TImplementation>,
                      "the implementation must derive from the service type");
        // Destroy deletes through a TService pointer, which reaches the implementation's
        // destructor only when that destructor is virtual.
        static_assert(std::is_same_v<TService, TImplementation> ||
                          std::has_virtual_destructor_v<TService>,
                      "a service interface needs a virtual destructor");
        ServiceRegistration registration;
        registration.Type = std::type_index(typeid(TService));
        registration.TypeName = TypeNameOf<TService>();
        registration.Lifetime = lifetime;
        registration.Create = [](ServiceProvider& provider) -> void* {
            // Each argument comes from GetRequiredService, so a singleton argument is the shared
            // instance and a transient one is new for every Create; converting to TService* before
            // void* makes the pointer the one that static_pointer_cast<TService> later expects.
            TService* instance = new TImplementation(provider.GetRequiredService<TArgument>()...);
            return instance;
        };
        // Casts back to TService, the same type Create converted to.
        registration.Destroy = [](void* instance) { delete static_cast<TService*>(instance); };
        _registrations.push_back(std::move(registration));
    }

    std::vector<ServiceRegistration> _registrations;
};
