#pragma once

#include <QString>

#include <stdexcept>

// A request the server refused, with the server's or engine's message.
class RemoteError : public std::runtime_error
{
public:
    explicit RemoteError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// The connection to the server is gone (closed, broken or timed out).
class ConnectionLost : public RemoteError
{
public:
    using RemoteError::RemoteError;
};

// The server presented another certificate than the one this workstation
// trusts for it: someone may stand between them.
class CertificateChanged : public RemoteError
{
public:
    using RemoteError::RemoteError;
};
