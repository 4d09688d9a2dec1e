#pragma once

#include <QByteArray>
#include <QCborMap>
#include <QList>
#include <QVariant>

#include <functional>

class RowReceiver;

// Decodes one reply payload (a CBOR map). The rows of a query go cell by
// cell to a RowReceiver (or into QVariants), read from the bytes without a
// general CBOR reader: for a large result that decoding is most of the
// client's time. Every other field becomes a QCborValue. A malformed reply
// throws ConnectionLost.
//
// The payload may also be decoded while it arrives: only the row being
// decoded (or the field, for other fields) is kept, never the whole reply.
class ReplyDecoder
{
public:
    // More of the payload: appends at least one byte to *more, or returns false.
    using Source = std::function<bool(QByteArray *more)>;

    explicit ReplyDecoder(const QByteArray &payload);
    // A payload of `size` bytes still to come from `source`; decode() reads
    // all of them, also past the end of the map.
    ReplyDecoder(qint64 size, Source source);

    void decode(QCborMap *fields, RowReceiver *rows);
    void decode(QCborMap *fields, QList<QVariantList> *rows);

private:
    struct Head
    {
        int major = 0;
        int info = 0;
        quint64 value = 0;
        bool indefinite = false;
    };

    Head head();
    bool atBreak();
    const char *take(quint64 size);
    void fill(quint64 size);
    qint64 position() const;
    quint64 remaining() const { return quint64(m_size - position()); }
    void seek(qint64 position);
    void cell(RowReceiver *out, int depth);
    QString keyText();
    QByteArray chunks(const Head &first);
    void rowsInto(RowReceiver *rows);
    void skip(int depth);
    void drain();
    [[noreturn]] static void malformed();

    QByteArray m_buffer;
    qint64 m_size;
    Source m_source;
    qint64 m_bufferStart = 0; // position of m_buffer's first byte in the payload
    qint64 m_keepFrom = 0;    // bytes from here on stay buffered (a row or field may be read again)
    const uchar *m_at;
    const uchar *m_end;
};
