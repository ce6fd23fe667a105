/*
 * Registers the program's shared services with getIt at startup. Repositories and other client
 * users are registered as builders that run on first lookup, so their order among themselves does
 * not matter. The locale, notification and fiscal services are instead built here, and each is
 * registered only after its stored state has been loaded. A lookup of one of these before its step
 * is reached throws, so callers must wait for the task to complete.
 */
#include "core/di/injection.h"

#include "core/blocs/auth_bloc.h"
#include "core/network/api_client.h"
#include "core/repositories/repositories.h"
#include "core/services/domain_subscription_service.h"
#include "core/services/fiscal_service.h"
#include "core/services/locale_service.h"
#include "core/services/notification_preferences_service.h"

QCoro::Task<void> setupDependencies() {
    getIt.registerLazySingleton<ApiClient>([] { return std::make_shared<ApiClient>(); });
    getIt.registerLazySingleton<AuthRepository>(
        [] { return std::make_shared<AuthRepository>(getIt.get<ApiClient>()); });
    // These hold nothing yet; building one still creates the shared client first.
    getIt.registerLazySingleton<RestaurantRepository>([] {
        // The result is dropped: the call is made only for its effect of building the client.
        getIt.get<ApiClient>();
        return std::make_shared<RestaurantRepository>();
    });
    getIt.registerLazySingleton<CategoryRepository>([] {
        getIt.get<ApiClient>();
        return std::make_shared<CategoryRepository>();
    });
    getIt.registerLazySingleton<ProductRepository>([] {
        getIt.get<ApiClient>();
        return std::make_shared<ProductRepository>();
    });
    getIt.registerLazySingleton<TableRepository>([] {
        getIt.get<ApiClient>();
        return std::make_shared<TableRepository>();
    });
    getIt.registerLazySingleton<OrderRepository>([] {
        getIt.get<ApiClient>();
        return std::make_shared<OrderRepository>();
    });
    getIt.registerLazySingleton<MenuRepository>(
        [] { return std::make_shared<MenuRepository>(getIt.get<ApiClient>()); });
    getIt.registerLazySingleton<TemplateRepository>([] {
        getIt.get<ApiClient>();
        return std::make_shared<TemplateRepository>();
    });
    getIt.registerLazySingleton<UserRepository>([] {
        getIt.get<ApiClient>();
        return std::make_shared<UserRepository>();
    });
    getIt.registerLazySingleton<AuthService>([] {
        getIt.get<ApiClient>();
        return std::make_shared<AuthService>();
    });
    getIt.registerLazySingleton<DomainSubscriptionService>(
        [] { return std::make_shared<DomainSubscriptionService>(getIt.get<ApiClient>()); });

    auto localeService = std::make_shared<LocaleService>();
    // If this wait throws, nothing below it is registered.
    co_await localeService->initialize();
    getIt.registerSingleton<LocaleService>(localeService);

    auto notificationPreferences = std::make_shared<NotificationPreferencesService>();
    co_await notificationPreferences->init();
    getIt.registerSingleton<NotificationPreferencesService>(notificationPreferences);

    // A factory, so each lookup returns a new AuthBloc with its own state and listeners, while all
    // of them share one client and one repository.
    getIt.registerFactory<AuthBloc>([] {
        return std::make_shared<AuthBloc>(getIt.get<ApiClient>(), getIt.get<AuthRepository>());
    });

    auto fiscal = std::make_shared<GMP3FiscalDriver>(FiscalConfig{});
    co_await fiscal->loadSavedConfig();
    // Registered under the base type, which is the lookup key: get<FiscalService>() finds it,
    // get<GMP3FiscalDriver>() would throw.
    getIt.registerSingleton<FiscalService>(fiscal);
}
