#pragma once

#include "standin_server.h"

#include <QCoroTask>
#include <QEventLoop>
#include <QTimer>

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>

namespace testsupport {

// A stand-in service on 127.0.0.2 with a free port, with the API client's base address
// pointed at it for as long as the fixture lives.
class StandinFixture
{
public:
    StandinFixture();
    ~StandinFixture();

    bool isListening() const;
    standin::StandinServer &server() { return *m_server; }
    standin::StandinServer *operator->() { return m_server.get(); }
    QString baseUrl() const;

private:
    std::unique_ptr<standin::StandinServer> m_server;
};

namespace detail {
template<typename T>
struct TaskOutcome
{
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
};
template<>
struct TaskOutcome<void>
{
    std::exception_ptr error;
    bool done = false;
};

template<typename T>
QCoro::Task<void> capture(QCoro::Task<T> task, std::shared_ptr<TaskOutcome<T>> outcome,
                          QEventLoop *loop)
{
    try {
        if constexpr (std::is_void_v<T>)
            co_await std::move(task);
        else
            outcome->value = co_await std::move(task);
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->done = true;
    loop->quit();
}
} // namespace detail

// Runs a task to completion in a local event loop (tests only) and returns its value
// or rethrows its failure. A task that has not finished after `limitMs` fails the call.
template<typename T>
T runTask(QCoro::Task<T> task, int limitMs = 10000)
{
    QEventLoop loop;
    auto outcome = std::make_shared<detail::TaskOutcome<T>>();
    auto runner = detail::capture<T>(std::move(task), outcome, &loop);
    if (!outcome->done) {
        QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (!outcome->done)
        throw std::runtime_error("task did not finish in time");
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*outcome->value);
}

// The failure a task ends with, or nullptr when it succeeds.
template<typename T>
std::exception_ptr failureOf(QCoro::Task<T> task, int limitMs = 10000)
{
    try {
        runTask(std::move(task), limitMs);
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

} // namespace testsupport
