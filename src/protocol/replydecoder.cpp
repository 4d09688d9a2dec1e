/*
 * A CBOR decoder for one reply map, working either on a whole payload or on bytes pulled from a
 * source callback into m_buffer. The value under the Rows key goes cell by cell to a RowReceiver;
 * every other key's value is copied as raw CBOR and parsed into the fields map. Positions are
 * absolute within the frame: m_bufferStart is the frame offset of m_buffer's first byte, and
 * m_keepFrom marks the earliest byte that may still be re-read, so fill() can trim the buffer
 * behind it. Any shortfall or bad head throws ConnectionLost.
 */
#include "replydecoder.h"

#include <QCborValue>
#include <QFloat16>
#include <QtEndian>

#include <cstring>

#include "remoteerror.h"
#include "rowreceiver.h"
#include "wire.h"

namespace {

// CBOR major types: the top three bits of an item's first byte.
constexpr int MajorUnsigned = 0, MajorNegative = 1, MajorBytes = 2, MajorText = 3, MajorArray = 4, MajorMap = 5,
              MajorTag = 6, MajorSimple = 7;
// The stop code that ends an indefinite-length item.
constexpr uchar Break = 0xff;
// Replies are a map of rows of scalars; anything much deeper is not ours.
constexpr int MaxDepth = 64;

// Copies the raw bits into a float of the same width; the static_assert rejects mismatched sizes.
template<typename F, typename Bits>
F floatOf(Bits bits)
{
    static_assert(sizeof(F) == sizeof(Bits));
    F value;
    std::memcpy(static_cast<void *>(&value), &bits, sizeof value);
    return value;
}

// Rows as lists of QVariants, as callers without a receiver of their own want them.
class VariantRows : public RowReceiver
{
public:
    // m_rows is not owned. Each row is built in m_row and moved into the list at endRow().
    explicit VariantRows(QList<QVariantList> *rows) : m_rows(rows) {}

    // The reservation adds to the current size, because the list may already hold rows.
    void reserveRows(qsizetype count) override { m_rows->reserve(m_rows->size() + count); }
    void beginRow() override { m_row = QVariantList(); }
    void null() override { m_row.append(QVariant()); }
    void integer(qint64 value) override { m_row.append(value); }
    void real(double value) override { m_row.append(value); }
    void boolean(bool value) override { m_row.append(value); }
    void text(const char *utf8, qsizetype size) override { m_row.append(QString::fromUtf8(utf8, size)); }
    void bytes(const char *data, qsizetype size) override { m_row.append(QByteArray(data, size)); }
    void endRow() override { m_rows->append(std::move(m_row)); }

private:
    QList<QVariantList> *m_rows;
    QVariantList m_row;
};

} // namespace

// No source is set, so any read past the payload ends in malformed().
ReplyDecoder::ReplyDecoder(const QByteArray &payload)
    : m_buffer(payload),
      m_size(payload.size()),
      m_at(reinterpret_cast<const uchar *>(m_buffer.constData())),
      m_end(m_at + m_buffer.size())
{
}

// The buffer starts empty with m_at equal to m_end, so the first take() pulls bytes from the
// source.
ReplyDecoder::ReplyDecoder(qint64 size, Source source)
    : m_size(size),
      m_source(std::move(source)),
      m_at(reinterpret_cast<const uchar *>(m_buffer.constData())),
      m_end(m_at)
{
}

void ReplyDecoder::malformed()
{
    throw ConnectionLost(QStringLiteral("服务器的应答格式错误"));
}

// The pointer stays good until the next take().
const char *ReplyDecoder::take(quint64 size)
{
    // The pointer is only valid until the next take(), because fill() may trim or reallocate
    // m_buffer.
    if (size > quint64(m_end - m_at))
        fill(size);
    const char *start = reinterpret_cast<const char *>(m_at);
    m_at += size;
    return start;
}

void ReplyDecoder::fill(quint64 size)
{
    if (size > remaining() || !m_source)
        malformed();
    const qint64 at = position();
    // Drop what nobody reads again once it is half the buffer, so the
    // buffer stays near the size of a row.
    const qsizetype done = qsizetype(qMin(m_keepFrom, at) - m_bufferStart);
    // Example: with m_keepFrom 40 bytes into a 64-byte buffer, 40 >= 32, so those 40 bytes are
    // removed and m_bufferStart grows by 40.
    if (done > 0 && done >= m_buffer.size() / 2) {
        m_buffer.remove(0, done);
        m_bufferStart += done;
    }
    // The source is called until at least size bytes lie past the read position; a source that
    // returns false first means a malformed reply.
    while (quint64(m_buffer.size() - (at - m_bufferStart)) < size) {
        if (!m_source(&m_buffer))
            malformed();
    }
    // m_end and m_at are recomputed because appending or removing may have moved the buffer's
    // storage.
    m_end = reinterpret_cast<const uchar *>(m_buffer.constData()) + m_buffer.size();
    seek(at);
}

qint64 ReplyDecoder::position() const
{
    return m_bufferStart + (m_at - reinterpret_cast<const uchar *>(m_buffer.constData()));
}

void ReplyDecoder::seek(qint64 position)
{
    m_at = reinterpret_cast<const uchar *>(m_buffer.constData()) + (position - m_bufferStart);
}

ReplyDecoder::Head ReplyDecoder::head()
{
    // Example: the byte 0x83 gives major 4 (array) and info 3, so an array of three items.
    const uchar initial = uchar(*take(1));
    Head h;
    h.major = initial >> 5;
    h.info = initial & 0x1f;
    const int info = h.info;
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

bool ReplyDecoder::atBreak()
{
    // This peeks without consuming. With nothing left it answers false, so the caller's next
    // head() reports the truncated reply as malformed.
    if (m_at == m_end) {
        if (remaining() == 0)
            return false;
        fill(1);
    }
    return *m_at == Break;
}

QByteArray ReplyDecoder::chunks(const Head &first)
{
    // Chunked: definite pieces of the same kind up to a break.
    QByteArray whole;
    while (!atBreak()) {
        const Head piece = head();
        // Each chunk must be definite and of the same major type as the outer item.
        if (piece.major != first.major || piece.indefinite)
            malformed();
        whole.append(take(piece.value), qsizetype(piece.value));
    }
    // Consumes the break byte.
    take(1);
    return whole;
}

void ReplyDecoder::cell(RowReceiver *out, int depth)
{
    // The start is remembered so that an unexpected container can be re-read from here and skipped
    // whole.
    const qint64 start = position();
    const Head h = head();
    switch (h.major) {
    case MajorUnsigned:
        out->integer(qint64(h.value));
        return;
    case MajorNegative:
        // CBOR stores -1-n, and ~n is the same number; for example, n = 9 gives -10.
        out->integer(qint64(~h.value));
        return;
    case MajorBytes:
    case MajorText: {
        QByteArray whole;
        const char *data = nullptr;
        qsizetype size = 0;
        if (h.indefinite) {
            // Chunks are not contiguous in the buffer, so they are joined into a copy first.
            whole = chunks(h);
            data = whole.constData();
            size = whole.size();
        } else {
            // The pointer goes to the receiver before any further take(), while it is still valid.
            data = take(h.value);
            size = qsizetype(h.value);
        }
        if (h.major == MajorText)
            out->text(data, size);
        else
            out->bytes(data, size);
        return;
    }
    case MajorSimple: {
        // Info 20/21 are false/true, and 25/26/27 are half, single and double floats whose bits
        // head() has already read.
        if (h.info == 20 || h.info == 21)
            out->boolean(h.info == 21);
        else if (h.info == 25)
            out->real(double(floatOf<qfloat16>(quint16(h.value))));
        else if (h.info == 26)
            out->real(double(floatOf<float>(quint32(h.value))));
        else if (h.info == 27)
            out->real(floatOf<double>(h.value));
        else
            out->null(); // null, undefined, other simple values
        return;
    }
    default:
        // A container or tag where a value belongs: not a value we know.
        seek(start);
        skip(depth);
        out->null();
        return;
    }
}

// The key is decoded like a cell; a container key becomes a null, and so an empty name.
QString ReplyDecoder::keyText()
{
    QList<QVariantList> one;
    VariantRows key(&one);
    key.beginRow();
    cell(&key, 1);
    key.endRow();
    return one.constFirst().constFirst().toString();
}

void ReplyDecoder::skip(int depth)
{
    // Nesting deeper than MaxDepth is refused before recursion goes further.
    if (depth > MaxDepth)
        malformed();
    const Head h = head();
    switch (h.major) {
    case MajorBytes:
    case MajorText:
        if (h.indefinite)
            chunks(h);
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
        // A map counts two items per entry, a key and a value; a count above remaining() is
        // refused before looping.
        const quint64 items = h.major == MajorMap ? h.value * 2 : h.value;
        if (items > remaining())
            malformed();
        for (quint64 i = 0; i < items; ++i)
            skip(depth + 1);
        return;
    }
    // A tag is skipped together with the item it tags.
    case MajorTag:
        skip(depth + 1);
        return;
    default:
        return; // integers and simple values are their head
    }
}

void ReplyDecoder::rowsInto(RowReceiver *rows)
{
    const qint64 start = position();
    const Head list = head();
    // A Rows value that is not an array is skipped, and the receiver gets no rows.
    if (list.major != MajorArray) {
        seek(start);
        skip(1);
        return;
    }
    if (!list.indefinite)
        rows->reserveRows(qsizetype(qMin<quint64>(list.value, remaining())));
    for (quint64 i = 0; list.indefinite ? !atBreak() : i < list.value; ++i) {
        rows->beginRow();
        const qint64 rowStart = position();
        // Keeps the row's bytes in the buffer, because seek(rowStart) below and seek(start) in
        // cell() must be able to reach them.
        m_keepFrom = rowStart;
        const Head cells = head();
        if (cells.major == MajorArray && !cells.indefinite) {
            if (cells.value > remaining())
                malformed();
            for (quint64 c = 0; c < cells.value; ++c)
                cell(rows, 2);
        } else if (cells.major == MajorArray) {
            while (!atBreak())
                cell(rows, 2);
            take(1);
        } else {
            // A row that is not an array is skipped, and the receiver sees it as a row with no
            // cells.
            seek(rowStart);
            skip(1);
        }
        rows->endRow();
    }
    if (list.indefinite)
        take(1);
}

// Collects rows as QVariant lists through VariantRows.
void ReplyDecoder::decode(QCborMap *fields, QList<QVariantList> *rows)
{
    VariantRows collected(rows);
    decode(fields, &collected);
}

void ReplyDecoder::decode(QCborMap *fields, RowReceiver *rows)
{
    const Head map = head();
    // The reply must be a map; anything else is malformed.
    if (map.major != MajorMap)
        malformed();
    const QString rowsKey = QString::fromLatin1(wire::key::Rows);
    for (quint64 i = 0; map.indefinite ? !atBreak() : i < map.value; ++i) {
        // Keeps the key's bytes, since cell() may seek back to its start.
        m_keepFrom = position();
        const QString name = keyText();
        if (name == rowsKey) {
            rowsInto(rows);
            continue;
        }
        const qint64 start = position();
        // Keeps the value's bytes in the buffer until mid() below has copied them.
        m_keepFrom = start;
        skip(1);
        const qsizetype from = qsizetype(start - m_bufferStart);
        // The value's raw CBOR is parsed by QCborValue; its buffer offset is the absolute position
        // minus m_bufferStart.
        fields->insert(name, QCborValue::fromCbor(m_buffer.mid(from, qsizetype(position() - start))));
    }
    if (map.indefinite)
        take(1);
    drain();
}

// Bytes after the map belong to this reply too: read them, so the next
// reply starts where it should.
void ReplyDecoder::drain()
{
    while (remaining() > 0) {
        m_keepFrom = position();
        // Takes at least one byte at a time, otherwise whatever is buffered. Moving m_keepFrom
        // forward first lets fill() discard what came before.
        take(qMax<quint64>(1, quint64(m_end - m_at)));
    }
}
