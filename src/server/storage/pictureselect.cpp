#include "pictureselect.h"

#include <QRegularExpression>

#include "database.h"

namespace storage {

PictureSelect PictureSelect::parse(Connection &connection, const QString &select, const QString &column)
{
    // The row is found again by the engine's own row address, so only a
    // select from one table can name the row to write.
    static const QRegularExpression oneTable(
        QStringLiteral(R"(^\s*select\s+.+?\s+from\s+(\[[^\]]+\]|"[^"]+"|[\w]+)(.*)$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = oneTable.match(select);
    if (!match.hasMatch() || match.captured(2).contains(QLatin1Char(','))
        || match.captured(2).contains(QLatin1String("join"), Qt::CaseInsensitive))
        throw DatabaseError(QStringLiteral("只能向单个表的查询结果写入图片"));
    const QString table = match.captured(1);
    const bool quotedName = table.size() >= 2 && (table.front() == u'[' || table.front() == u'"');
    if (!connection.declaredType(quotedName ? table.mid(1, table.size() - 2) : table, column).contains(u"blob"))
        throw DatabaseError(QStringLiteral("%1 不是图片列").arg(column.left(200)));
    return {table, match.captured(2)};
}

} // namespace storage
