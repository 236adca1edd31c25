// The service's store: one SQLite connection behind a mutex. The HTTP server
// runs handlers on a thread pool; a single guarded connection keeps every
// transaction serial, which is ample for a stand-in on one machine.
#pragma once

#include <mutex>
#include <string>
#include <type_traits>
#include <utility>

#include "store/database.hpp"

namespace lumora::store {

class Store {
public:
    // Opens the file (":memory:" for a private in-memory store) and brings
    // its schema up to date. Throws StoreError.
    static Store open(const std::string& path);

    Store(Store&& other) noexcept;
    Store& operator=(Store&&) = delete;
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;
    ~Store() = default;

    // Runs f with the connection while holding the lock, and returns what f
    // returns. Keep f short: every other request waits for it.
    template <class F>
    std::invoke_result_t<F, Database&> with(F&& f) {
        const std::lock_guard lock(mutex_);
        return std::forward<F>(f)(db_);
    }

private:
    explicit Store(Database db);

    std::mutex mutex_;
    Database db_;
};

}  // namespace lumora::store
