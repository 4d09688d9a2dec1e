#pragma once

#include <QByteArray>

// Length-prefixed framing: a 4-byte big-endian length, then that many bytes.
QByteArray encodeFrame(const QByteArray &payload);

// Collects received bytes and hands out complete frames.
class FrameReader
{
public:
    enum class Status { NeedMore, Frame, TooLarge };

    explicit FrameReader(quint32 maxFrameSize) : m_maxFrameSize(maxFrameSize) {}

    void append(const QByteArray &bytes) { m_buffer.append(bytes); }
    void setMaxFrameSize(quint32 maxFrameSize) { m_maxFrameSize = maxFrameSize; }
    // True while bytes of a frame not yet complete are held.
    bool hasPartialFrame() const { return m_buffer.size() > m_consumed; }
    // Takes the next complete frame into *payload. After TooLarge the stream
    // cannot be resynchronised and the connection must be closed.
    Status next(QByteArray *payload);

private:
    quint32 m_maxFrameSize;
    QByteArray m_buffer;
    qsizetype m_consumed = 0;
};
