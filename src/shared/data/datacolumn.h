#pragma once

#include <QByteArray>
#include <QVariant>

#include <vector>

// One column of a ClientDataSet, kept by the kind of its values instead of
// a QVariant per cell: numbers unboxed, dates as day numbers, texts once per
// distinct value in one UTF-8 buffer. Every value reads back exactly as it
// was put (dates as the same text); a value of another kind than the
// column's turns the column into plain QVariants.
class DataColumn
{
public:
    explicit DataColumn(qsizetype nullRows = 0);

    qsizetype size() const { return qsizetype(m_null.size()); }
    QVariant value(qsizetype row) const;
    bool isNull(qsizetype row) const { return row < 0 || row >= size() || m_null[size_t(row)]; }

    void appendNull();
    void appendInteger(qint64 value);
    void appendReal(double value);
    void appendBoolean(bool value);
    void appendText(const char *utf8, qsizetype size);
    void appendBytes(const char *data, qsizetype size);
    void append(const QVariant &value);
    void set(qsizetype row, const QVariant &value);
    void remove(qsizetype row);
    // A hint for the rows still to come.
    void reserve(qsizetype rows);
    // Loading is over: drops what only finding repeated texts needed.
    void squeeze();

private:
    enum class Kind : quint8 { Empty, Integer, Real, Boolean, Text, Date, Moment, Bytes, Variant };

    static Kind kindOf(const QVariant &value);
    void start(Kind kind);
    bool setText(size_t row, const QByteArray &utf8);
    void toText();
    void toVariants();
    quint32 intern(const char *utf8, qsizetype size);
    void rehash(size_t capacity);
    QString entry(quint32 id) const;

    Kind m_kind = Kind::Empty;
    qsizetype m_expected = 0;
    std::vector<bool> m_null;
    std::vector<quint32> m_small;  // text entry, day number, boolean
    std::vector<qint64> m_wide;    // integer, double bits, moment in seconds
    std::vector<QByteArray> m_bytes;
    std::vector<QVariant> m_variants;
    // Texts: entry i is m_chars[m_starts[i], m_starts[i + 1]).
    std::vector<quint32> m_starts;
    std::vector<char> m_chars;
    // While loading, an open-addressed table of entry + 1 (0 free) by hash.
    std::vector<quint32> m_slots;
    bool m_interning = true;
};
