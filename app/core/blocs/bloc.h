#pragma once

#include <functional>
#include <map>
#include <memory>

// A small event/state component: events go in, each runs its handler, and every new state
// that differs from the current one is reported to the listeners. Handlers are not queued:
// two events added in quick succession run side by side.
template <typename Event, typename State>
class Bloc {
public:
    using Listener = std::function<void(const State&)>;

    explicit Bloc(State initial) : m_state(std::move(initial)) {}
    virtual ~Bloc() { *m_alive = false; }
    Bloc(const Bloc&) = delete;
    Bloc& operator=(const Bloc&) = delete;

    const State& state() const { return m_state; }

    void add(Event event) { onEvent(std::move(event)); }

    int listen(Listener listener) {
        const int id = ++m_nextListener;
        m_listeners.emplace(id, std::move(listener));
        return id;
    }
    void cancel(int id) { m_listeners.erase(id); }

protected:
    virtual void onEvent(Event event) = 0;

    void emitState(State state) {
        if (state == m_state) return;
        m_state = std::move(state);
        auto listeners = m_listeners;  // a listener may cancel itself
        for (auto& [id, listener] : listeners) listener(m_state);
    }

    // Handlers that wait hold this and check it after each wait: the component may be gone.
    std::shared_ptr<bool> aliveToken() const { return m_alive; }

private:
    State m_state;
    std::map<int, Listener> m_listeners;
    int m_nextListener = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
