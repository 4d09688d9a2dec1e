/*
 * Builds each row as a QVariantList, copying text and bytes out of the engine's buffers, and
 * appends the row to the result at endRow.
 */
#include "rowsink.h"

namespace storage {

void ResultCollector::beginRow(int columnCount)
{
    m_row.clear();
    m_row.reserve(columnCount);
}

void ResultCollector::text(const char *utf8, qsizetype size)
{
    m_row.append(QString::fromUtf8(utf8, size));
}

void ResultCollector::bytes(const char *data, qsizetype size)
{
    m_row.append(QByteArray(data, size));
}

} // namespace storage
