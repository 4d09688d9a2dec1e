/*
 * Keeps the opener so that get can reopen a connection that closeIfIdle dropped; the constructor
 * opens one immediately.
 */
#include "lazyconnection.h"

LazyConnection::LazyConnection(Opener open)
    : m_open(std::move(open)), m_connection(m_open())
{
}

storage::Connection &LazyConnection::get()
{
    if (!m_connection)
        m_connection = m_open();
    return *m_connection;
}

bool LazyConnection::closeIfIdle()
{
    if (!m_connection || !m_connection->closable())
        return false;
    m_connection.reset();
    return true;
}
