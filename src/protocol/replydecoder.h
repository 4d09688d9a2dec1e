#pragma once

#include <QByteArray>
#include <QCborMap>
#include <QList>
#include <QVariant>

class RowReceiver;

// Decodes one reply payload (a CBOR map). The rows of a query go cell by
// cell to a RowReceiver (or into QVariants), read from the bytes without a
// general CBOR reader: for a large result that decoding is most of the
// client's time. Every other field becomes a QCborValue. A malformed reply
// throws ConnectionLost.
class ReplyDecoder
{
public:
    explicit ReplyDecoder(const QByteArray &payload);

    void decode(QCborMap *fields, RowReceiver *rows);
    void decode(QCborMap *fields, QList<QVariantList> *rows);

private:
    struct Head
    {
        int major = 0;
        quint64 value = 0;
        bool indefinite = false;
    };

    Head head();
    bool atBreak() const;
    const char *take(quint64 size);
    void cell(RowReceiver *out, int depth);
    QString keyText();
    QByteArray chunks(const Head &first);
    void rowsInto(RowReceiver *rows);
    void skip(int depth);
    [[noreturn]] static void malformed();

    QByteArray m_payload;
    const uchar *m_at;
    const uchar *m_end;
};
