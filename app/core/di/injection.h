#pragma once

#include <QCoroTask>

#include <functional>
#include <memory>
#include <stdexcept>
#include <typeindex>
#include <unordered_map>

// The process-wide service locator: singletons, lazily built singletons and factories,
// looked up by type. Registrations live for the whole process.
class GetIt {
public:
    template <typename T>
    void registerSingleton(std::shared_ptr<T> instance) {
        Entry e;
        e.kind = Kind::Singleton;
        e.instance = std::move(instance);
        m_entries[typeid(T)] = std::move(e);
    }

    template <typename T>
    void registerLazySingleton(std::function<std::shared_ptr<T>()> builder) {
        Entry e;
        e.kind = Kind::LazySingleton;
        e.builder = [b = std::move(builder)]() -> std::shared_ptr<void> { return b(); };
        m_entries[typeid(T)] = std::move(e);
    }

    template <typename T>
    void registerFactory(std::function<std::shared_ptr<T>()> builder) {
        Entry e;
        e.kind = Kind::Factory;
        e.builder = [b = std::move(builder)]() -> std::shared_ptr<void> { return b(); };
        m_entries[typeid(T)] = std::move(e);
    }

    template <typename T>
    bool isRegistered() const {
        return m_entries.count(typeid(T)) != 0;
    }

    // A lookup of a type nobody registered is a programming error: it throws.
    template <typename T>
    std::shared_ptr<T> get() {
        auto it = m_entries.find(typeid(T));
        if (it == m_entries.end())
            throw std::logic_error(std::string("GetIt: no registration for ") + typeid(T).name());
        Entry& e = it->second;
        switch (e.kind) {
            case Kind::Singleton:
                return std::static_pointer_cast<T>(e.instance);
            case Kind::LazySingleton:
                if (!e.instance) e.instance = e.builder();
                return std::static_pointer_cast<T>(e.instance);
            case Kind::Factory:
                return std::static_pointer_cast<T>(e.builder());
        }
        return nullptr;
    }

    // Tests start each case from an empty locator.
    void reset() { m_entries.clear(); }

private:
    enum class Kind { Singleton, LazySingleton, Factory };
    struct Entry {
        Kind kind = Kind::Singleton;
        std::shared_ptr<void> instance;
        std::function<std::shared_ptr<void>()> builder;
    };
    std::unordered_map<std::type_index, Entry> m_entries;
};

extern GetIt& getIt;

// Fills getIt in its fixed order; completes when every registration is made.
QCoro::Task<void> setupDependencies();
