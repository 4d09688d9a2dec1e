/*
 * Reads one worksheet of an .xls workbook through FreeXL into a SheetGrid. readXlsSheet opens the
 * book, whose Workbook wrapper closes the handle on every return. It lets openSheet refuse
 * protected books and select the sheet by name, then reads the date system and walks every cell
 * within the sheet's dimensions. Numbers become text through numberText. Dates and times, which
 * FreeXL gives as text, are turned back into Excel day numbers by DayNumbers.
 */
#include "xlssheet.h"

#include <QDate>
#include <QFile>
#include <QTime>

#include <freexl.h>

#include "sheetgrid.h"

namespace {

bool fail(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

// FreeXL hands dates out as text; turning them back into Excel's day numbers makes an
// .xls read the same as an .xlsx, where dates are plain numbers.
class DayNumbers
{
public:
    explicit DayNumbers(bool from1904) : m_from1904(from1904) {}

    // "yyyy-MM-dd", with " hh:mm:ss" for a date and time.
    QString dateText(const QString &text) const
    {
        // Example in the 1900 system: "2023-05-01 12:00:00" gives 45047 days from 1899-12-30, plus
        // 0.5 for the time, printed as "45047.5".
        const QString datePart = text.left(10);
        double serial = 0;
        if (!m_from1904 && datePart == u"1900-02-29") {
            serial = 60; // the leap day Excel keeps for Lotus 1-2-3; QDate rejects it
        } else {
            const QDate date = QDate::fromString(datePart, Qt::ISODate);
            // Text that is not an ISO date is kept exactly as FreeXL gave it.
            if (!date.isValid())
                return text;
            serial = double(epoch(date).daysTo(date));
        }
        if (text.size() > 10)
            serial += dayFraction(text.mid(11));
        return numberText(serial);
    }

    static QString timeText(const QString &text) { return numberText(dayFraction(text)); }

private:
    QDate epoch(const QDate &date) const
    {
        // Example: 1900-01-01 counts from 1899-12-31 and gives 1, 1900-02-28 gives 59, and
        // 1900-03-01 counts from 1899-12-30 and gives 61, which leaves 60 for the invented leap
        // day.
        if (m_from1904)
            return QDate(1904, 1, 1);
        // Serials before the invented 1900-02-29 are one day closer to the epoch.
        return date < QDate(1900, 3, 1) ? QDate(1899, 12, 31) : QDate(1899, 12, 30);
    }

    static double dayFraction(const QString &text)
    {
        const QTime time = QTime::fromString(text, u"hh:mm:ss");
        // A time that is not in hh:mm:ss form adds nothing; 06:00:00 adds 0.25.
        return time.isValid() ? time.msecsSinceStartOfDay() / 86400000.0 : 0;
    }

    bool m_from1904;
};

struct Workbook {
    const void *handle = nullptr;
    // FreeXL wants its handle closed even when opening failed.
    ~Workbook() { freexl_close(handle); }
};

bool openSheet(const Workbook &book, const QString &path, const QString &sheetName,
               QString *foundName, QString *error)
{
    unsigned int info = 0;
    // Only a successful info call that reports protection stops the read; if the call fails,
    // reading goes on to the sheet count.
    if (freexl_get_info(book.handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK
        && info == FREEXL_BIFF_OBFUSCATED)
        return fail(error, QStringLiteral("“%1”有密码保护，无法读取").arg(path));

    unsigned int count = 0;
    if (freexl_get_info(book.handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
        return fail(error, QStringLiteral("“%1”不是 Excel 工作簿").arg(path));
    // The first sheet whose name matches, ignoring case, wins; sheets whose name cannot be read
    // are passed over.
    for (unsigned short index = 0; index < count; ++index) {
        const char *name = nullptr;
        if (freexl_get_worksheet_name(book.handle, index, &name) != FREEXL_OK || !name)
            continue;
        const QString text = QString::fromUtf8(name);
        if (text.compare(sheetName, Qt::CaseInsensitive) == 0) {
            *foundName = text;
            // foundName is set before selecting, so the failure message here and any later message
            // use the file's spelling of the name.
            if (freexl_select_active_worksheet(book.handle, index) != FREEXL_OK)
                return fail(error, QStringLiteral("工作表“%1”无法读取").arg(text));
            return true;
        }
    }
    return fail(error, QStringLiteral("工作簿中没有名为“%1”的工作表").arg(sheetName));
}

} // namespace

bool readXlsSheet(const QString &path, const QString &sheetName, SheetGrid *grid,
                  QString *foundName, QString *error)
{
    Workbook book;
    if (freexl_open(QFile::encodeName(path).constData(), &book.handle) != FREEXL_OK)
        return fail(error, QStringLiteral("“%1”不是 Excel 工作簿").arg(path));
    if (!openSheet(book, path, sheetName, foundName, error))
        return false;

    // Starts as the 1900 system, so that system applies unless FreeXL reports 1904.
    unsigned int dateMode = FREEXL_BIFF_DATEMODE_1900;
    freexl_get_info(book.handle, FREEXL_BIFF_DATEMODE, &dateMode);
    const DayNumbers days(dateMode == FREEXL_BIFF_DATEMODE_1904);

    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_worksheet_dimensions(book.handle, &rows, &columns) != FREEXL_OK)
        return fail(error, QStringLiteral("工作表“%1”无法读取").arg(*foundName));
    // Every position within the dimensions is visited. Empty cells give empty text, which set()
    // ignores, and a single unreadable cell fails the whole sheet.
    for (unsigned int row = 0; row < rows; ++row) {
        for (unsigned short column = 0; column < columns; ++column) {
            FreeXL_CellValue cell;
            if (freexl_get_cell_value(book.handle, row, column, &cell) != FREEXL_OK)
                return fail(error, QStringLiteral("工作表“%1”第 %2 行第 %3 列无法读取")
                                       .arg(*foundName).arg(row + 1).arg(column + 1));
            QString text;
            switch (cell.type) {
            case FREEXL_CELL_INT:
                text = QString::number(cell.value.int_value);
                break;
            case FREEXL_CELL_DOUBLE:
                text = numberText(cell.value.double_value);
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
                text = QString::fromUtf8(cell.value.text_value);
                break;
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
                text = days.dateText(QString::fromUtf8(cell.value.text_value));
                break;
            case FREEXL_CELL_TIME:
                text = DayNumbers::timeText(QString::fromUtf8(cell.value.text_value));
                break;
            // Any other cell type leaves the text empty, so nothing is stored for it.
            default:
                break;
            }
            grid->set(int(row), int(column), text);
        }
    }
    return true;
}
