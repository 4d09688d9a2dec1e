/*
 * Builds a length-prefixed CBOR reply in one QByteArray. The constructor reserves four zero bytes,
 * and each writer appends an item's head and payload after them. take() then stamps the payload
 * length big-endian into those four bytes and moves the buffer out, so every item must be written
 * before it.
 */
#include "cborframe.h"

#include <QtEndian>

#include <cstring>
#include <limits>

CborFrame::CborFrame() : m_frame(4, '\0')
{
}

void CborFrame::head(Major major, quint64 value)
{
    char bytes[9];
    // The major type fills the top three bits and the low five carry the value or a size code:
    // below 24 the value sits inline, while 24, 25, 26 and 27 mean 1, 2, 4 or 8 big-endian bytes
    // follow; e.g. text of 300 bytes gives 0x79 0x01 0x2c.
    const char initial = char(major << 5);
    qsizetype size;
    if (value < 24) {
        bytes[0] = char(initial | char(value));
        size = 1;
    } else if (value <= 0xff) {
        bytes[0] = char(initial | 24);
        bytes[1] = char(value);
        size = 2;
    } else if (value <= 0xffff) {
        bytes[0] = char(initial | 25);
        qToBigEndian<quint16>(quint16(value), bytes + 1);
        size = 3;
    } else if (value <= 0xffffffffu) {
        bytes[0] = char(initial | 26);
        qToBigEndian<quint32>(quint32(value), bytes + 1);
        size = 5;
    } else {
        bytes[0] = char(initial | 27);
        qToBigEndian<quint64>(value, bytes + 1);
        size = 9;
    }
    m_frame.append(bytes, size);
}

void CborFrame::real(double value)
{
    char bytes[9];
    // 0xfb is major 7 with code 27, a double-precision float whose eight bytes follow; memcpy
    // takes the double's bits without reinterpreting through a pointer.
    bytes[0] = char(0xfb);
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    qToBigEndian<quint64>(bits, bytes + 1);
    m_frame.append(bytes, sizeof bytes);
}

void CborFrame::text(const char *utf8, qsizetype size)
{
    head(MajorText, quint64(size));
    m_frame.append(utf8, size);
}

void CborFrame::text(QStringView text)
{
    const QByteArray utf8 = text.toUtf8();
    this->text(utf8.constData(), utf8.size());
}

void CborFrame::latin1(const char *text)
{
    // Names of the wire protocol: ASCII, so the same bytes in UTF-8.
    this->text(text, qsizetype(std::strlen(text)));
}

void CborFrame::bytes(const char *data, qsizetype size)
{
    head(MajorBytes, quint64(size));
    m_frame.append(data, size);
}

QByteArray CborFrame::take()
{
    // Callers bound a reply far below 4 GiB; a length is never cut.
    Q_ASSERT(m_frame.size() - 4 <= qint64(std::numeric_limits<quint32>::max()));
    // The length counts only what follows the prefix; e.g. a buffer of 14 bytes stamps 10.
    qToBigEndian<quint32>(quint32(m_frame.size() - 4), m_frame.data());
    return std::move(m_frame);
}
