/*
 * Stores one column of cells in typed arrays chosen by the first non-null value. Integers, double
 * bits and moments go in a 64-bit vector; booleans, day numbers and text ids go in a 32-bit
 * vector; byte arrays and QVariants have their own vectors; and m_null marks null rows whatever
 * the kind. Appends take a fast path when the value already matches the column's kind and
 * otherwise go through set. Set starts the kind of an empty column, turns a date column into text
 * when a text does not parse, and turns the whole column into QVariants on any other mismatch.
 * Texts are interned into one character buffer through an open-addressed hash table that squeeze
 * drops once loading ends.
 */
#include "datacolumn.h"

#include <QDate>
#include <QHashFunctions>

#include <bit>
#include <cstring>

namespace {

constexpr qint64 SecondsPerDay = 86400;

// Reads exactly count ASCII digits as a decimal number and writes number only on success; any
// other character fails. Callers pass at most four digits, so n stays below 10000.
bool digits(const char *text, int count, int *number)
{
    int n = 0;
    for (int i = 0; i < count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        n = n * 10 + (text[i] - '0');
    }
    *number = n;
    return true;
}

// "yyyy-mm-dd" exactly, as the server sends dates.
bool parseDay(const char *text, qsizetype size, qint64 *day)
{
    // Fields are checked in place before conversion: y must be at least 1, and QDate rejects
    // impossible dates such as month 13 or day 31 of a 30-day month. Since only zero-padded text
    // with y from 1 to 9999 is accepted, dayText writes back the same ten characters, which is how
    // a date column returns the text it was given.
    int y = 0, m = 0, d = 0;
    if (size != 10 || text[4] != '-' || text[7] != '-' || !digits(text, 4, &y) || !digits(text + 5, 2, &m)
        || !digits(text + 8, 2, &d) || y < 1)
        return false;
    const QDate date(y, m, d);
    if (!date.isValid())
        return false;
    *day = date.toJulianDay();
    return true;
}

// "yyyy-mm-dd hh:mm:ss" exactly, in seconds from the first day.
bool parseMoment(const char *text, qsizetype size, qint64 *moment)
{
    int h = 0, m = 0, s = 0;
    qint64 day = 0;
    // The day part is parsed by parseDay on the first ten characters; hours above 23, or minutes
    // or seconds above 59, fail. For a time of 12:30:05 the seconds added to day * 86400 are 43200
    // + 1800 + 5 = 45005.
    if (size != 19 || text[10] != ' ' || text[13] != ':' || text[16] != ':' || !parseDay(text, 10, &day)
        || !digits(text + 11, 2, &h) || !digits(text + 14, 2, &m) || !digits(text + 17, 2, &s) || h > 23 || m > 59
        || s > 59)
        return false;
    *moment = day * SecondsPerDay + h * 3600 + m * 60 + s;
    return true;
}

QString dayText(qint64 day)
{
    const QDate date = QDate::fromJulianDay(day);
    return QString::asprintf("%04d-%02d-%02d", date.year(), date.month(), date.day());
}

QString momentText(qint64 moment)
{
    // Splits the seconds back into a day number and a time of day: 45005 seconds give 45005 / 3600
    // = 12 hours, 45005 / 60 % 60 = 30 minutes and 45005 % 60 = 5 seconds.
    const qint64 seconds = moment % SecondsPerDay;
    return dayText(moment / SecondsPerDay)
           + QString::asprintf(" %02d:%02d:%02d", int(seconds / 3600), int(seconds / 60 % 60), int(seconds % 60));
}

// Used both when interning a text and when rehashing, so both probe from the same slot.
size_t hashOf(const char *utf8, qsizetype size)
{
    return qHashBits(utf8, size_t(size));
}

} // namespace

// Starts with nullRows null cells and no kind, so a column added after rows already exist lines up
// with them.
DataColumn::DataColumn(qsizetype nullRows)
    : m_null(size_t(nullRows), true)
{
}

// Reads a row back in the form it was put: double bits are cast back, text ids are resolved
// through entry, and day numbers and moments are formatted as text again. Rows outside the column
// count as null.
QVariant DataColumn::value(qsizetype row) const
{
    if (isNull(row))
        return {};
    const size_t at = size_t(row);
    switch (m_kind) {
    case Kind::Empty:
        return {};
    case Kind::Integer:
        return m_wide[at];
    case Kind::Real:
        return std::bit_cast<double>(m_wide[at]);
    case Kind::Boolean:
        return m_small[at] != 0;
    case Kind::Text:
        return entry(m_small[at]);
    case Kind::Date:
        return dayText(m_small[at]);
    case Kind::Moment:
        return momentText(m_wide[at]);
    case Kind::Bytes:
        return m_bytes[at];
    case Kind::Variant:
        return m_variants[at];
    }
    return {};
}

// Only these metatypes get typed storage. Any other, such as a plain int or a QDate, sends the
// column to QVariant storage, whether it was empty or already typed. A QString may still become a
// Date or Moment column in setText.
DataColumn::Kind DataColumn::kindOf(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::LongLong:
        return Kind::Integer;
    case QMetaType::Double:
        return Kind::Real;
    case QMetaType::Bool:
        return Kind::Boolean;
    case QMetaType::QString:
        return Kind::Text;
    case QMetaType::QByteArray:
        return Kind::Bytes;
    default:
        return Kind::Variant;
    }
}

// Remembers how many rows are still expected, with a negative count taken as zero, so start can
// reserve typed storage for them once the kind is known.
void DataColumn::reserve(qsizetype rows)
{
    m_expected = qMax<qsizetype>(rows, 0);
    m_null.reserve(m_null.size() + size_t(m_expected));
}

void DataColumn::start(Kind kind)
{
    // Null rows so far keep a placeholder in the new storage.
    const size_t rows = m_null.size();
    // Room covers the rows already present plus the expected ones, while resize only creates the
    // present rows.
    const size_t room = rows + size_t(m_expected);
    m_kind = kind;
    switch (kind) {
    case Kind::Integer:
    case Kind::Real:
    case Kind::Moment:
        m_wide.reserve(room);
        m_wide.resize(rows);
        break;
    case Kind::Boolean:
    case Kind::Date:
    case Kind::Text:
        m_small.reserve(room);
        m_small.resize(rows);
        // A text column needs the leading offset 0 so that entry 0 spans m_starts[0] to
        // m_starts[1].
        if (kind == Kind::Text && m_starts.empty())
            m_starts.push_back(0);
        break;
    case Kind::Bytes:
        m_bytes.resize(rows);
        break;
    case Kind::Variant:
        m_variants.resize(rows);
        break;
    case Kind::Empty:
        break;
    }
}

// Keeps the vector of the current kind as long as m_null. An Empty column stores only the null
// flag, since start pads the typed storage later.
void DataColumn::appendNull()
{
    m_null.push_back(true);
    switch (m_kind) {
    case Kind::Integer:
    case Kind::Real:
    case Kind::Moment:
        m_wide.push_back(0);
        break;
    case Kind::Boolean:
    case Kind::Date:
    case Kind::Text:
        m_small.push_back(0);
        break;
    case Kind::Bytes:
        m_bytes.emplace_back();
        break;
    case Kind::Variant:
        m_variants.emplace_back();
        break;
    case Kind::Empty:
        break;
    }
}

// The fast path applies only when the column is already Integer. Any other state, including an
// Empty column, goes through append so set can start or convert the column.
void DataColumn::appendInteger(qint64 value)
{
    if (m_kind != Kind::Integer)
        return append(value);
    m_null.push_back(false);
    m_wide.push_back(value);
}

void DataColumn::appendReal(double value)
{
    if (m_kind != Kind::Real)
        return append(value);
    m_null.push_back(false);
    m_wide.push_back(std::bit_cast<qint64>(value));
}

// Always goes through set, which starts a Boolean column or converts the column as needed.
void DataColumn::appendBoolean(bool value)
{
    append(value);
}

// Decoded texts are matched against the column's kind without building a QString: a text column
// interns directly, and a date or moment column stores the parsed number. Anything else takes the
// slow path through set, such as a text that does not parse in the column's date form or a column
// of another kind.
void DataColumn::appendText(const char *utf8, qsizetype size)
{
    qint64 day = 0;
    if (m_kind == Kind::Text) {
        m_small.push_back(intern(utf8, size));
        m_null.push_back(false);
    } else if (m_kind == Kind::Date && parseDay(utf8, size, &day)) {
        m_small.push_back(quint32(day));
        m_null.push_back(false);
    } else if (m_kind == Kind::Moment && parseMoment(utf8, size, &day)) {
        m_wide.push_back(day);
        m_null.push_back(false);
    } else {
        append(QString::fromUtf8(utf8, size));
    }
}

void DataColumn::appendBytes(const char *data, qsizetype size)
{
    append(QByteArray(data, size));
}

// Appends a null row first so set has a row to write; set then clears the null flag unless the
// value is invalid.
void DataColumn::append(const QVariant &value)
{
    appendNull();
    set(size() - 1, value);
}

// Out-of-range rows are ignored. An invalid QVariant only marks the row null, except in a Variant
// column, where it is stored as is. A value of a different kind converts the whole column to
// QVariants before it is stored, so earlier rows keep their values.
void DataColumn::set(qsizetype row, const QVariant &value)
{
    if (row < 0 || row >= size())
        return;
    const size_t at = size_t(row);
    if (m_kind != Kind::Variant && !value.isValid()) {
        m_null[at] = true;
        return;
    }
    const Kind kind = kindOf(value);
    if (m_kind == Kind::Empty && kind != Kind::Text)
        start(kind);
    if (m_kind == Kind::Variant) {
        m_variants[at] = value;
        m_null[at] = !value.isValid();
        return;
    }
    // Texts always go to setText, which can also start an Empty column; other kinds are stored
    // only when they equal the column's kind, otherwise stored stays false.
    bool stored = true;
    if (kind == Kind::Text)
        stored = setText(at, value.toString().toUtf8());
    else if (kind != m_kind)
        stored = false;
    else if (kind == Kind::Integer)
        m_wide[at] = value.toLongLong();
    else if (kind == Kind::Real)
        m_wide[at] = std::bit_cast<qint64>(value.toDouble());
    else if (kind == Kind::Boolean)
        m_small[at] = value.toBool();
    else if (kind == Kind::Bytes)
        m_bytes[at] = value.toByteArray();
    if (!stored) {
        toVariants();
        m_variants[at] = value;
    }
    m_null[at] = false;
}

// A text goes into a text column, or as a day or moment into a column of
// dates when it reads back the same; false when the column holds another kind.
bool DataColumn::setText(size_t row, const QByteArray &utf8)
{
    qint64 day = 0;
    // An empty column takes its kind from the first text: a day if it parses as one, then a
    // moment, otherwise plain text.
    if (m_kind == Kind::Empty) {
        if (parseDay(utf8.constData(), utf8.size(), &day))
            start(Kind::Date);
        else if (parseMoment(utf8.constData(), utf8.size(), &day))
            start(Kind::Moment);
        else
            start(Kind::Text);
    }
    if (m_kind == Kind::Date && parseDay(utf8.constData(), utf8.size(), &day)) {
        m_small[row] = quint32(day);
        return true;
    }
    if (m_kind == Kind::Moment && parseMoment(utf8.constData(), utf8.size(), &day)) {
        m_wide[row] = day;
        return true;
    }
    // A text that does not parse turns a Date or Moment column into a Text column that keeps
    // earlier dates as their text. A column of any other kind returns false, so set falls back to
    // QVariants.
    if (m_kind == Kind::Date || m_kind == Kind::Moment)
        toText();
    if (m_kind != Kind::Text)
        return false;
    m_small[row] = intern(utf8.constData(), utf8.size());
    return true;
}

// Dates that turn out to share their column with other texts become texts.
void DataColumn::toText()
{
    // Every row is read out as text first, because the day numbers and moments are freed before
    // start rebuilds m_small for texts. Null rows keep id 0, which m_null hides.
    std::vector<QVariant> values;
    values.reserve(m_null.size());
    for (size_t row = 0; row < m_null.size(); ++row)
        values.push_back(value(qsizetype(row)));
    std::vector<qint64>().swap(m_wide);
    m_small.clear();
    start(Kind::Text);
    for (size_t row = 0; row < values.size(); ++row) {
        if (!m_null[row]) {
            const QByteArray utf8 = values[row].toString().toUtf8();
            m_small[row] = intern(utf8.constData(), utf8.size());
        }
    }
}

void DataColumn::toVariants()
{
    // Every row is snapshotted through value before typed storage is freed, so dates and moments
    // become their text and null rows become invalid QVariants; m_null stays as it is.
    std::vector<QVariant> values;
    values.reserve(m_null.size());
    for (size_t row = 0; row < m_null.size(); ++row)
        values.push_back(value(qsizetype(row)));
    std::vector<quint32>().swap(m_small);
    std::vector<qint64>().swap(m_wide);
    std::vector<QByteArray>().swap(m_bytes);
    std::vector<quint32>().swap(m_starts);
    std::vector<char>().swap(m_chars);
    std::vector<quint32>().swap(m_slots);
    m_variants = std::move(values);
    m_kind = Kind::Variant;
}

void DataColumn::remove(qsizetype row)
{
    if (row < 0 || row >= size())
        return;
    // Erases only from vectors long enough to hold the row; vectors of kinds the column does not
    // use are empty and are skipped. Interned text stays in m_chars even once no row refers to it.
    const auto erase = [row](auto &values) {
        if (qsizetype(values.size()) > row)
            values.erase(values.begin() + row);
    };
    erase(m_null);
    erase(m_small);
    erase(m_wide);
    erase(m_bytes);
    erase(m_variants);
}

// Returns the id of an equal text already stored, or stores the bytes and returns a new id. While
// interning, m_slots holds id + 1 so that 0 means free. Its size is a power of two, so hash & mask
// is a valid slot and linear probing wraps around. After squeeze, the lookup is skipped and every
// text gets a new id.
quint32 DataColumn::intern(const char *utf8, qsizetype size)
{
    const size_t hash = m_interning ? hashOf(utf8, size) : 0;
    if (m_interning && !m_slots.empty()) {
        const size_t mask = m_slots.size() - 1;
        for (size_t slot = hash & mask; m_slots[slot] != 0; slot = (slot + 1) & mask) {
            const quint32 id = m_slots[slot] - 1;
            const quint32 from = m_starts[id];
            if (m_starts[id + 1] - from == quint32(size) && std::memcmp(m_chars.data() + from, utf8, size_t(size)) == 0)
                return id;
        }
    }
    // The next id is the number of stored texts, because m_starts holds one more offset than there
    // are texts.
    const quint32 id = quint32(m_starts.size() - 1);
    m_chars.insert(m_chars.end(), utf8, utf8 + size);
    m_starts.push_back(quint32(m_chars.size()));
    // The new text is already in m_starts, so a rehash places it together with all the others. The
    // first text makes a table of 64 slots, and id 32 (33 texts, 66 > 64) doubles it to 128.
    if (m_interning) {
        // At most half full, so probes stay short.
        if ((size_t(id) + 1) * 2 > m_slots.size())
            rehash(qMax<size_t>(64, m_slots.size() * 2));
        else {
            const size_t mask = m_slots.size() - 1;
            size_t slot = hash & mask;
            while (m_slots[slot] != 0)
                slot = (slot + 1) & mask;
            m_slots[slot] = id + 1;
        }
    }
    return id;
}

// Rebuilds the table from every stored text. Capacity must be a power of two for the mask to work,
// which the start at 64 and the doubling keep.
void DataColumn::rehash(size_t capacity)
{
    m_slots.assign(capacity, 0);
    const size_t mask = capacity - 1;
    for (quint32 id = 0; id + 1 < m_starts.size(); ++id) {
        const quint32 from = m_starts[id];
        size_t slot = hashOf(m_chars.data() + from, qsizetype(m_starts[id + 1] - from)) & mask;
        while (m_slots[slot] != 0)
            slot = (slot + 1) & mask;
        m_slots[slot] = id + 1;
    }
}

// id must be one returned by intern, so that m_starts[id + 1] exists.
QString DataColumn::entry(quint32 id) const
{
    // An empty text is empty, not null, as the reply decodes it.
    static const char nothing = 0;
    const quint32 from = m_starts[id];
    const char *text = m_chars.empty() ? &nothing : m_chars.data() + from;
    return QString::fromUtf8(text, qsizetype(m_starts[id + 1] - from));
}

// Afterwards, intern no longer looks for equal texts, so texts appended later are stored again
// even when equal; ids already stored stay valid.
void DataColumn::squeeze()
{
    m_interning = false;
    std::vector<quint32>().swap(m_slots);
    m_chars.shrink_to_fit();
    m_starts.shrink_to_fit();
    m_small.shrink_to_fit();
    m_wide.shrink_to_fit();
    m_expected = 0;
}
