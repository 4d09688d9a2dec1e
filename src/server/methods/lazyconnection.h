#pragma once

#include <functional>
#include <memory>

#include "database.h"

// A session's connection to one database that a quiet session gives back:
// closing it frees the engine's handle, its files and its cache, and the
// next use opens it again, configured alike. Thousands of idle
// workstations so hold no database resources.
class LazyConnection
{
public:
    using Opener = std::function<std::unique_ptr<storage::Connection>()>;

    LazyConnection() = default;
    // Opens at once: a database that cannot be opened fails here.
    explicit LazyConnection(Opener open);

    storage::Connection &operator*() { return get(); }
    storage::Connection *operator->() { return &get(); }
    storage::Connection &get();

    explicit operator bool() const { return bool(m_open); }
    // The connection when it is open now, else null.
    storage::Connection *opened() const { return m_connection.get(); }
    // Without opening a closed connection: a closed one holds none.
    bool inTransaction() const { return m_connection && m_connection->inTransaction(); }
    // Closes the handle unless a transaction is open or was lost (its
    // client must still be told); true when it closed one.
    bool closeIfIdle();

private:
    Opener m_open;
    std::unique_ptr<storage::Connection> m_connection;
};
