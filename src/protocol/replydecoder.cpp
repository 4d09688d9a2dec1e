#include "replydecoder.h"

#include <QCborValue>
#include <QFloat16>
#include <QtEndian>

#include <cstring>
#include <type_traits>

#include "remoteerror.h"
#include "wire.h"

namespace {

constexpr int MajorUnsigned = 0, MajorNegative = 1, MajorBytes = 2, MajorText = 3, MajorArray = 4, MajorMap = 5,
              MajorTag = 6, MajorSimple = 7;
constexpr uchar Break = 0xff;
// Replies are a map of rows of scalars; anything much deeper is not ours.
constexpr int MaxDepth = 64;

template<typename F, typename Bits>
F floatOf(Bits bits)
{
    static_assert(sizeof(F) == sizeof(Bits));
    F value;
    std::memcpy(static_cast<void *>(&value), &bits, sizeof value);
    return value;
}

} // namespace

ReplyDecoder::ReplyDecoder(const QByteArray &payload)
    : m_payload(payload),
      m_at(reinterpret_cast<const uchar *>(m_payload.constData())),
      m_end(m_at + m_payload.size())
{
}

void ReplyDecoder::malformed()
{
    throw ConnectionLost(QStringLiteral("服务器的应答格式错误"));
}

const char *ReplyDecoder::take(quint64 size)
{
    if (size > quint64(m_end - m_at))
        malformed();
    const char *start = reinterpret_cast<const char *>(m_at);
    m_at += size;
    return start;
}

ReplyDecoder::Head ReplyDecoder::head()
{
    const uchar initial = uchar(*take(1));
    Head h;
    h.major = initial >> 5;
    const int info = initial & 0x1f;
    if (info < 24) {
        h.value = quint64(info);
    } else if (info == 24) {
        h.value = uchar(*take(1));
    } else if (info == 25) {
        h.value = qFromBigEndian<quint16>(take(2));
    } else if (info == 26) {
        h.value = qFromBigEndian<quint32>(take(4));
    } else if (info == 27) {
        h.value = qFromBigEndian<quint64>(take(8));
    } else if (info == 31 && h.major >= MajorBytes && h.major <= MajorMap) {
        h.indefinite = true;
    } else {
        malformed(); // reserved, or a break where no item may end
    }
    return h;
}

bool ReplyDecoder::atBreak() const
{
    return m_at < m_end && *m_at == Break;
}

template<typename T>
T ReplyDecoder::stringOf(const Head &first)
{
    const auto convert = [](const char *data, qsizetype size) {
        if constexpr (std::is_same_v<T, QString>)
            return QString::fromUtf8(data, size);
        else
            return QByteArray(data, size);
    };
    if (!first.indefinite)
        return convert(take(first.value), qsizetype(first.value));
    // Chunked: definite pieces of the same kind up to a break.
    QByteArray whole;
    while (!atBreak()) {
        const Head piece = head();
        if (piece.major != first.major || piece.indefinite)
            malformed();
        whole.append(take(piece.value), qsizetype(piece.value));
    }
    take(1);
    return convert(whole.constData(), whole.size());
}

QVariant ReplyDecoder::scalar(int depth)
{
    const uchar *start = m_at;
    const Head h = head();
    switch (h.major) {
    case MajorUnsigned:
        return qint64(h.value);
    case MajorNegative:
        return qint64(~h.value);
    case MajorBytes:
        return stringOf<QByteArray>(h);
    case MajorText:
        return stringOf<QString>(h);
    case MajorSimple: {
        const int info = *start & 0x1f;
        if (info == 20 || info == 21)
            return info == 21;
        if (info == 25)
            return double(floatOf<qfloat16>(quint16(h.value)));
        if (info == 26)
            return double(floatOf<float>(quint32(h.value)));
        if (info == 27)
            return floatOf<double>(h.value);
        return {}; // null, undefined, other simple values
    }
    default:
        // A container or tag where a value belongs: not a value we know.
        m_at = start;
        skip(depth);
        return {};
    }
}

void ReplyDecoder::skip(int depth)
{
    if (depth > MaxDepth)
        malformed();
    const Head h = head();
    switch (h.major) {
    case MajorBytes:
    case MajorText:
        if (h.indefinite)
            stringOf<QByteArray>(h);
        else
            take(h.value);
        return;
    case MajorArray:
    case MajorMap: {
        if (h.indefinite) {
            while (!atBreak())
                skip(depth + 1);
            take(1);
            return;
        }
        const quint64 items = h.major == MajorMap ? h.value * 2 : h.value;
        if (items > quint64(m_end - m_at))
            malformed();
        for (quint64 i = 0; i < items; ++i)
            skip(depth + 1);
        return;
    }
    case MajorTag:
        skip(depth + 1);
        return;
    default:
        return; // integers and simple values are their head
    }
}

void ReplyDecoder::rowsInto(QList<QVariantList> *rows)
{
    const uchar *start = m_at;
    const Head list = head();
    if (list.major != MajorArray) {
        m_at = start;
        skip(1);
        return;
    }
    if (!list.indefinite)
        rows->reserve(qsizetype(qMin<quint64>(list.value, quint64(m_end - m_at))));
    for (quint64 i = 0; list.indefinite ? !atBreak() : i < list.value; ++i) {
        QVariantList row;
        const uchar *rowStart = m_at;
        const Head cells = head();
        if (cells.major == MajorArray && !cells.indefinite) {
            if (cells.value > quint64(m_end - m_at))
                malformed();
            row.reserve(qsizetype(cells.value));
            for (quint64 c = 0; c < cells.value; ++c)
                row.append(scalar(2));
        } else if (cells.major == MajorArray) {
            while (!atBreak())
                row.append(scalar(2));
            take(1);
        } else {
            m_at = rowStart;
            skip(1);
        }
        rows->append(std::move(row));
    }
    if (list.indefinite)
        take(1);
}

void ReplyDecoder::decode(QCborMap *fields, QList<QVariantList> *rows)
{
    const Head map = head();
    if (map.major != MajorMap)
        malformed();
    const QString rowsKey = QString::fromLatin1(wire::key::Rows);
    for (quint64 i = 0; map.indefinite ? !atBreak() : i < map.value; ++i) {
        const QString name = scalar(1).toString();
        if (name == rowsKey) {
            rowsInto(rows);
            continue;
        }
        const uchar *start = m_at;
        skip(1);
        const qsizetype offset = reinterpret_cast<const char *>(start) - m_payload.constData();
        fields->insert(name, QCborValue::fromCbor(m_payload.mid(offset, m_at - start)));
    }
    if (map.indefinite)
        take(1);
}
