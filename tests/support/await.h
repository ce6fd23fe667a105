#pragma once

#include <QCoroTask>
#include <QEventLoop>
#include <QTimer>

#include <exception>
#include <optional>
#include <stdexcept>

// Runs a task to its end in a nested event loop and hands back its value or rethrows its
// failure. (QCoro::waitFor never returns when the task throws.) A task still running after
// timeoutMs fails the wait instead of hanging the test.
namespace testing {

namespace detail {
template <typename T>
QCoro::Task<void> drive(QCoro::Task<T> task, std::optional<T>& value, std::exception_ptr& failure,
                        bool& done, QEventLoop& loop) {
    try {
        value.emplace(co_await task);
    } catch (...) {
        failure = std::current_exception();
    }
    done = true;
    loop.quit();
}

inline QCoro::Task<void> driveVoid(QCoro::Task<void> task, std::exception_ptr& failure, bool& done,
                                   QEventLoop& loop) {
    try {
        co_await task;
    } catch (...) {
        failure = std::current_exception();
    }
    done = true;
    loop.quit();
}

inline void run(bool& done, QEventLoop& loop, int timeoutMs) {
    if (done) return;
    QTimer::singleShot(timeoutMs, &loop, [&loop] { loop.exit(1); });
    if (loop.exec() != 0 && !done) throw std::runtime_error("the task did not finish in time");
}
}  // namespace detail

template <typename T>
T await(QCoro::Task<T> task, int timeoutMs = 20000) {
    QEventLoop loop;
    std::optional<T> value;
    std::exception_ptr failure;
    bool done = false;
    detail::drive(std::move(task), value, failure, done, loop);
    detail::run(done, loop, timeoutMs);
    if (failure) std::rethrow_exception(failure);
    return std::move(*value);
}

inline void await(QCoro::Task<void> task, int timeoutMs = 20000) {
    QEventLoop loop;
    std::exception_ptr failure;
    bool done = false;
    detail::driveVoid(std::move(task), failure, done, loop);
    detail::run(done, loop, timeoutMs);
    if (failure) std::rethrow_exception(failure);
}

}  // namespace testing
