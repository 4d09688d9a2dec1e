#pragma once

#include <QString>

#include <stdexcept>

// A remote method refused its arguments or could not do its work.
class MethodError : public std::runtime_error
{
public:
    explicit MethodError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// A client's argument as an error message quotes it: at most 200 characters.
inline QString quoted(const QString &argument)
{
    constexpr qsizetype Longest = 200;
    if (argument.size() <= Longest)
        return argument;
    return argument.left(Longest) + QStringLiteral("…");
}
