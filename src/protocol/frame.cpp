#include "frame.h"

#include <QtEndian>

QByteArray encodeFrame(const QByteArray &payload)
{
    QByteArray frame(4, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(payload.size()), frame.data());
    frame.append(payload);
    return frame;
}

FrameReader::Status FrameReader::next(QByteArray *payload)
{
    const qsizetype available = m_buffer.size() - m_consumed;
    if (available < 4)
        return Status::NeedMore;
    const quint32 length = qFromBigEndian<quint32>(m_buffer.constData() + m_consumed);
    if (length > m_maxFrameSize)
        return Status::TooLarge;
    if (available - 4 < qsizetype(length))
        return Status::NeedMore;
    if (m_consumed == 0 && available - 4 == qsizetype(length)) {
        // The buffer holds just this frame (the usual case): hand it over
        // instead of copying a large reply once more.
        *payload = std::move(m_buffer);
        payload->remove(0, 4);
        m_buffer = QByteArray();
        return Status::Frame;
    }
    *payload = m_buffer.mid(m_consumed + 4, length);
    m_consumed += 4 + length;
    // Compact only now and then: large replies arrive in many small reads.
    if (m_consumed == m_buffer.size()) {
        m_buffer.clear();
        m_consumed = 0;
    } else if (m_consumed > 1024 * 1024) {
        m_buffer.remove(0, m_consumed);
        m_consumed = 0;
    }
    return Status::Frame;
}
