// A value that other threads change and a test waits on, instead of sleeping and
// looking again: Change alters it under the lock and wakes every waiter; WaitFor
// returns as soon as the condition holds, false when the time ran out first.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

template <class T>
class Awaited {
public:
    // Runs f(value) under the lock, then wakes the waiters.
    template <class F>
    void Change(F f) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            f(m_value);
        }
        m_cv.notify_all();
    }

    // Waits until ready(value) holds, at most timeout; ready runs under the lock.
    template <class Ready>
    bool WaitFor(std::chrono::milliseconds timeout, Ready ready) const {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cv.wait_for(lock, timeout, [&] { return ready(static_cast<const T&>(m_value)); });
    }

    T Get() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_value;
    }

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_cv;
    T m_value{};
};
