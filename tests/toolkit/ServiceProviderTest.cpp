/*
 * Tests the dependency-injection container. A ServiceCollection registers types as singletons or
 * transients, lists their constructor arguments with Args<...> and binds an interface to a class,
 * then BuildServiceProvider freezes it. GetRequiredService returns an instance, and for singletons
 * it is the shared one. CreateRequiredService makes a new transient instance for the caller and
 * refuses singletons. Resolving a type's arguments goes back through the same provider, so
 * singletons are shared among the objects that receive them. Each test calls Provider() for a
 * fresh container, so no instances carry over between tests.
 */
#include "core/InvalidOperationError.h"
#include "toolkit/ServiceCollection.h"

#include <gtest/gtest.h>

namespace {

struct Store {
    int Value = 7;
};
struct Engine {
    explicit Engine(std::shared_ptr<Store> store) : StoreRef(std::move(store)) {}
    std::shared_ptr<Store> StoreRef;
};
struct Screen {
    Screen(std::shared_ptr<Engine> engine, std::shared_ptr<Store> store)
        : EngineRef(std::move(engine)), StoreRef(std::move(store)) {}
    std::shared_ptr<Engine> EngineRef;
    std::shared_ptr<Store> StoreRef;
};
struct ITransport {
    virtual ~ITransport() = default;
    virtual int Kind() const = 0;
};
struct NullTransport : ITransport {
    int Kind() const override { return 0; }
};
struct Unregistered {};
struct NeedsUnregistered {
    explicit NeedsUnregistered(std::shared_ptr<Unregistered>) {}
};

std::shared_ptr<ServiceProvider> Provider() {
    ServiceCollection services;
    // Args lists the constructor parameter types, resolved in order from the provider.
    // NeedsUnregistered depends on a type that is never registered. Registering and building still
    // succeed; the failure comes only when it is resolved.
    services.AddSingleton<Store>()
        .AddSingleton<Engine, Args<Store>>()
        .AddTransient<Screen, Args<Engine, Store>>()
        .AddSingleton<ITransport, NullTransport>()
        .AddTransient<NeedsUnregistered, Args<Unregistered>>();
    return services.BuildServiceProvider();
}

TEST(ServiceProviderTest, ASingletonIsOneInstanceForEveryoneWhoReceivesIt) {
    auto provider = Provider();
    auto store = provider->GetRequiredService<Store>();
    auto engine = provider->GetRequiredService<Engine>();
    auto screen = provider->CreateRequiredService<Screen>();
    // Pointer equality shows the singleton Store is the same instance given to the caller, the
    // Engine and the Screen.
    EXPECT_EQ(provider->GetRequiredService<Store>(), store);
    EXPECT_EQ(engine->StoreRef, store);
    EXPECT_EQ(screen->StoreRef, store);
    EXPECT_EQ(screen->EngineRef, engine);
}

TEST(ServiceProviderTest, ATransientIsNewForEveryResolution) {
    auto provider = Provider();
    auto first = provider->CreateRequiredService<Screen>();
    auto second = provider->CreateRequiredService<Screen>();
    // A transient fetched with GetRequiredService is still a new object. The transients share the
    // one singleton Engine.
    auto shared = provider->GetRequiredService<Screen>();
    EXPECT_NE(first.get(), second.get());
    EXPECT_NE(shared.get(), first.get());
    EXPECT_EQ(first->EngineRef, second->EngineRef);
}

TEST(ServiceProviderTest, AnInterfaceResolvesToItsRegisteredClass) {
    auto provider = Provider();
    auto transport = provider->GetRequiredService<ITransport>();
    ASSERT_NE(transport, nullptr);
    // dynamic_cast confirms the concrete NullTransport stands behind the interface.
    EXPECT_NE(dynamic_cast<NullTransport*>(transport.get()), nullptr);
}

TEST(ServiceProviderTest, AnUnregisteredTypeIsAnErrorNamingIt) {
    auto provider = Provider();
    // Returns the message of an InvalidOperationError, or "no error" if nothing was thrown. Other
    // exception types propagate out of the test.
    const auto message = [&](auto&& resolve) {
        try {
            resolve();
        } catch (const InvalidOperationError& error) {
            return std::string(error.what());
        }
        return std::string("no error");
    };
    EXPECT_NE(message([&] { provider->GetRequiredService<Unregistered>(); }).find("Unregistered"),
              std::string::npos);
    // A missing constructor argument names the argument's type.
    const std::string dependency =
        message([&] { provider->CreateRequiredService<NeedsUnregistered>(); });
    // The name is checked in quotes together with its anonymous-namespace qualification.
    EXPECT_NE(dependency.find("'(anonymous namespace)::Unregistered'"), std::string::npos)
        << dependency;
    // A singleton is never handed over to a caller as its owner.
    EXPECT_THROW(provider->CreateRequiredService<Store>(), InvalidOperationError);
}

// The provider is destroyed at the end of the inner block. Store survives only because Engine
// still holds it, and releasing Engine drops its last owner.
TEST(ServiceProviderTest, SingletonsLiveAsLongAsTheProviderOrTheirHolders) {
    std::weak_ptr<Store> store;
    std::shared_ptr<Engine> engine;
    {
        auto provider = Provider();
        store = provider->GetRequiredService<Store>();
        engine = provider->GetRequiredService<Engine>();
    }
    EXPECT_FALSE(store.expired()); // the engine still holds it
    engine.reset();
    EXPECT_TRUE(store.expired());
}

} // namespace
