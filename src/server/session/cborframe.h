#pragma once

#include <QByteArray>
#include <QStringView>

// A reply frame whose CBOR is written by hand straight into one buffer
// after a 4-byte length filled in at the end. Used for query replies, where
// a general CBOR writer's cost per item was most of the server's work.
class CborFrame
{
public:
    CborFrame();

    void startMap(quint64 pairs) { head(MajorMap, pairs); }
    void startArray(quint64 items) { head(MajorArray, items); }
    // An array of unknown length, closed by endIndefinite().
    void startArray() { m_frame.append(char(0x9f)); }
    void endIndefinite() { m_frame.append(char(0xff)); }
    void integer(qint64 value)
    {
        if (value >= 0)
            head(MajorUnsigned, quint64(value));
        else
            head(MajorNegative, ~quint64(value));
    }
    void real(double value);
    void boolean(bool value) { m_frame.append(char(value ? 0xf5 : 0xf4)); }
    void null() { m_frame.append(char(0xf6)); }
    void text(const char *utf8, qsizetype size);
    void text(QStringView text);
    void latin1(const char *text);
    void bytes(const char *data, qsizetype size);

    // Bytes written so far, the length prefix included.
    qint64 size() const { return m_frame.size(); }
    QByteArray take();

private:
    enum Major { MajorUnsigned = 0, MajorNegative = 1, MajorBytes = 2, MajorText = 3, MajorArray = 4, MajorMap = 5 };
    void head(Major major, quint64 value);

    QByteArray m_frame;
};
