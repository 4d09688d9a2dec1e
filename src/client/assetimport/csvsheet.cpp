/*
 * Turns the bytes of a CSV file into a SheetTable. decodeCsvText picks the encoding and
 * separatorOf picks comma or tab from the first line. parseRecords splits the text into records of
 * cells. readCsvSheet then drops blank records at both ends, takes the first remaining record as
 * headers and pads shorter rows to the header count.
 */
#include "csvsheet.h"

#include <QFile>
#include <QStringDecoder>

#include <optional>

namespace {

// Stores the message only when the caller asked for one, and returns false so callers can return
// the call directly.
bool fail(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

// Takes its decoder by value, so each call starts fresh. Any invalid byte sequence refuses the
// whole text instead of replacing it, so a wrong guess falls through to the next encoding.
std::optional<QString> decodeStrictly(QStringDecoder decoder, QByteArrayView bytes)
{
    if (!decoder.isValid())
        return std::nullopt;
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

QChar separatorOf(const QString &text)
{
    // Only the first line decides: "a\tb" gives a tab separator, while "a,b\tc" gives a comma.
    const QString firstLine = text.section(u'\n', 0, 0);
    return firstLine.contains(u'\t') && !firstLine.contains(u',') ? QChar(u'\t') : QChar(u',');
}

// Works through the text one character at a time. Between an opening and a closing quote,
// separators and line breaks are plain text, and "" yields one quote. A quote opens quoting only
// at the start of a cell; anywhere else it is kept as text. The flag any records whether the
// current record has begun, so a last line without a final newline still becomes a record, while a
// file that ends in a newline adds no empty record.
QList<QStringList> parseRecords(const QString &text, QChar separator)
{
    QList<QStringList> records;
    QStringList record;
    QString cell;
    bool quoted = false;
    bool any = false;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < size && text.at(i + 1) == u'"') {
                    cell += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cell += c;
            }
            continue;
        }
        if (c == u'"' && cell.isEmpty()) {
            quoted = true;
            any = true;
        } else if (c == separator) {
            record << cell;
            cell.clear();
            any = true;
        } else if (c == u'\r' || c == u'\n') {
            // \r\n counts as one break, so Windows line ends do not produce empty records.
            if (c == u'\r' && i + 1 < size && text.at(i + 1) == u'\n')
                ++i;
            record << cell;
            records << record;
            record.clear();
            cell.clear();
            any = false;
        } else {
            cell += c;
            any = true;
        }
    }
    if (any || !cell.isEmpty()) {
        record << cell;
        records << record;
    }
    return records;
}

bool blank(const QStringList &record)
{
    // A record made only of empty or space-only cells counts as blank.
    return std::all_of(record.begin(), record.end(), [](const QString &cell) { return cell.trimmed().isEmpty(); });
}

} // namespace

std::optional<QString> decodeCsvText(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return decodeStrictly(QStringDecoder(QStringDecoder::Utf8), QByteArrayView(bytes).sliced(3));
    if (bytes.startsWith("\xFF\xFE"))
        return decodeStrictly(QStringDecoder(QStringDecoder::Utf16LE), QByteArrayView(bytes).sliced(2));
    if (bytes.startsWith("\xFE\xFF"))
        return decodeStrictly(QStringDecoder(QStringDecoder::Utf16BE), QByteArrayView(bytes).sliced(2));
    // Valid UTF-8 is almost never valid GBK text by chance, the other way
    // round it often is: UTF-8 is tried first.
    if (std::optional<QString> text = decodeStrictly(QStringDecoder(QStringDecoder::Utf8), bytes))
        return text;
    return decodeStrictly(QStringDecoder("GB18030"), bytes);
}

bool readCsvSheet(const QString &path, SheetTable *table, QString *error)
{
    QFile file(path);
    if (!file.exists())
        return fail(error, QStringLiteral("文件“%1”不存在").arg(path));
    if (!file.open(QIODevice::ReadOnly))
        return fail(error, QStringLiteral("无法读取文件“%1”：%2").arg(path, file.errorString()));
    const std::optional<QString> text = decodeCsvText(file.readAll());
    if (!text)
        return fail(error, QStringLiteral("文件“%1”既不是 UTF-8 也不是 GBK 编码，无法读取。请在 Excel 中另存为“CSV UTF-8”后再导入。")
                               .arg(path));
    QList<QStringList> records = parseRecords(*text, separatorOf(*text));
    // Blank records are dropped only at the start and the end; blank records in the middle stay as
    // rows.
    while (!records.isEmpty() && blank(records.first()))
        records.removeFirst();
    while (!records.isEmpty() && blank(records.last()))
        records.removeLast();
    SheetTable result;
    if (!records.isEmpty())
        result.headers = records.takeFirst();
    // Rows longer than the headers keep their extra cells. With 5 headers, a row of 3 cells gets 2
    // empty cells.
    for (QStringList &record : records) {
        while (record.size() < result.headers.size())
            record << QString();
    }
    result.rows = std::move(records);
    *table = std::move(result);
    return true;
}
