#include "postgresguard.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QScopeGuard>

#include <pg_query.h>

#include <algorithm>

#include "postgresdepth.h"

namespace storage {

namespace {

// Levels of a statement's text, bounded generously: the parser's own
// recursion stays far inside a session's stack.
constexpr size_t MaxTextDepth = 2000;
// Levels of the parse tree's JSON: QJsonDocument reads up to 1024, and
// PostgreSQL's own parser is then far from its stack limit.
constexpr int MaxTreeDepth = 1000;

// How deeply the JSON text nests, read without recursion.
int nesting(const char *json)
{
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    for (const char *c = json; *c; ++c) {
        if (inString) {
            if (*c == '\\' && c[1])
                ++c;
            else if (*c == '"')
                inString = false;
        } else if (*c == '"') {
            inString = true;
        } else if (*c == '{' || *c == '[') {
            deepest = std::max(deepest, ++depth);
        } else if (*c == '}' || *c == ']') {
            --depth;
        }
    }
    return deepest;
}

// Functions client statements call (SQLite's and Jet's, as SQL functions).
bool isAllowedFunction(const QString &name)
{
    static const QStringList allowed = {
        QStringLiteral("count"),    QStringLiteral("sum"),       QStringLiteral("max"),      QStringLiteral("min"),
        QStringLiteral("avg"),      QStringLiteral("coalesce"),  QStringLiteral("nullif"),   QStringLiteral("datediff"),
        QStringLiteral("abs"),      QStringLiteral("round"),     QStringLiteral("length"),   QStringLiteral("lower"),
        QStringLiteral("upper"),    QStringLiteral("trim"),      QStringLiteral("ltrim"),    QStringLiteral("rtrim"),
        QStringLiteral("btrim"),    QStringLiteral("replace"),   QStringLiteral("substr"),   QStringLiteral("substring"),
        QStringLiteral("left"),     QStringLiteral("right"),     QStringLiteral("greatest"), QStringLiteral("least"),
        QStringLiteral("position"), QStringLiteral("floor"),     QStringLiteral("ceil"),     QStringLiteral("ceiling"),
        QStringLiteral("trunc"),    QStringLiteral("to_char"),   QStringLiteral("concat"),   QStringLiteral("typeof"),
        QStringLiteral("zeroblob"), QStringLiteral("extract"),   QStringLiteral("date_part"), QStringLiteral("strpos"),
    };
    return allowed.contains(name);
}

QStringList names(const QJsonArray &list)
{
    QStringList found;
    for (const QJsonValue &item : list)
        found.append(item.toObject().value(QStringLiteral("String")).toObject().value(QStringLiteral("sval")).toString());
    return found;
}

// The session's role, schema or database name: internal, and a map of the
// other account sets' schemas.
bool revealsNames(const QString &op)
{
    static const QStringList revealing = {QStringLiteral("SVFOP_CURRENT_ROLE"), QStringLiteral("SVFOP_CURRENT_USER"),
                                          QStringLiteral("SVFOP_USER"), QStringLiteral("SVFOP_SESSION_USER"),
                                          QStringLiteral("SVFOP_CURRENT_CATALOG"), QStringLiteral("SVFOP_CURRENT_SCHEMA")};
    return revealing.contains(op);
}

// Casts to the catalog's object types ('set2_g4.yh'::regclass) look names
// up past the statement's own schema, and oids name catalog rows.
bool isCatalogType(const QStringList &typeName)
{
    if (typeName.isEmpty())
        return false;
    const QString name = typeName.last().toLower();
    return name.startsWith(u"reg") || name == u"oid";
}

// The columns an update's SET list names (set a = ..., set (a, b) = ...).
QStringList targetColumns(const QJsonArray &targetList)
{
    QStringList columns;
    for (const QJsonValue &target : targetList)
        columns.append(target.toObject().value(QStringLiteral("ResTarget")).toObject().value(QStringLiteral("name")).toString());
    return columns;
}

// The table a data-changing statement node writes, with how.
void noteWrite(const QString &key, const QJsonObject &statement, PostgresGuard::Findings *found)
{
    static const QHash<QString, WriteKind> kinds = {{QStringLiteral("InsertStmt"), WriteKind::Insert},
                                                    {QStringLiteral("UpdateStmt"), WriteKind::Update},
                                                    {QStringLiteral("DeleteStmt"), WriteKind::Delete}};
    const auto kind = kinds.constFind(key);
    if (kind == kinds.constEnd())
        return;
    const QString table = statement.value(QStringLiteral("relation")).toObject().value(QStringLiteral("relname")).toString();
    if (*kind == WriteKind::Update) {
        found->writes.append({table, *kind, targetColumns(statement.value(QStringLiteral("targetList")).toArray())});
        return;
    }
    found->writes.append({table, *kind, {}});
    // insert ... on conflict do update changes rows too.
    const QJsonObject conflict = statement.value(QStringLiteral("onConflictClause")).toObject();
    if (conflict.value(QStringLiteral("action")).toString() != u"ONCONFLICT_NOTHING" && !conflict.isEmpty())
        found->writes.append({table, WriteKind::Update, targetColumns(conflict.value(QStringLiteral("targetList")).toArray())});
}

// The first thing in the tree a client may not do, else empty; what it
// writes and calls goes to *found.
QString refusalIn(const QJsonValue &node, PostgresGuard::Findings *found)
{
    if (node.isArray()) {
        for (const QJsonValue &item : node.toArray()) {
            const QString refused = refusalIn(item, found);
            if (!refused.isEmpty())
                return refused;
        }
        return {};
    }
    if (!node.isObject())
        return {};
    const QJsonObject object = node.toObject();
    // A relation: in FROM (RangeVar) or the target of insert, update, delete.
    if (object.contains(QStringLiteral("relname"))) {
        const QString relation = object.value(QStringLiteral("relname")).toString();
        if (object.contains(QStringLiteral("schemaname")))
            return object.value(QStringLiteral("schemaname")).toString() + u'.' + relation;
        if (relation.startsWith(u"pg_") || relation.startsWith(u"asset_"))
            return relation;
    }
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QString &key = it.key();
        const QJsonObject value = it.value().toObject();
        noteWrite(key, value, found);
        if (key == u"intoClause")
            return QStringLiteral("SELECT INTO");
        // A row lock held by a silent client would hold every writer back.
        if (key == u"lockingClause")
            return QStringLiteral("FOR UPDATE/SHARE");
        if (key == u"withClause")
            found->commonTableExpressions = true;
        if (key == u"SQLValueFunction" && revealsNames(value.value(QStringLiteral("op")).toString()))
            return QStringLiteral("CURRENT_USER/CURRENT_SCHEMA");
        if (key == u"TypeCast" && isCatalogType(names(value.value(QStringLiteral("typeName")).toObject()
                                                          .value(QStringLiteral("names")).toArray())))
            return QStringLiteral("::") + names(value.value(QStringLiteral("typeName")).toObject()
                                                    .value(QStringLiteral("names")).toArray()).last();
        if (key == u"FuncCall") {
            const QStringList called = names(value.value(QStringLiteral("funcname")).toArray());
            // SQL's own syntax (extract, substring ... from ...) names pg_catalog.
            const bool plain = called.size() == 1 || (called.size() == 2 && called.first() == u"pg_catalog");
            if (!plain || !isAllowedFunction(called.last()))
                return called.join(u'.') + QStringLiteral("()");
            found->functions.append(called.last());
        } else if (key == u"ColumnRef") {
            if (value.value(QStringLiteral("fields")).toArray().size() > 2)
                return names(value.value(QStringLiteral("fields")).toArray()).join(u'.');
        }
        const QString refused = refusalIn(it.value(), found);
        if (!refused.isEmpty())
            return refused;
    }
    return {};
}

} // namespace

bool PostgresGuard::allowsFunction(const QString &name)
{
    return isAllowedFunction(name);
}

PostgresGuard::Verdict PostgresGuard::check(const std::string &sql, QString *what, Findings *found)
{
    Findings ignored;
    if (!found)
        found = &ignored;
    if (!postgresDepthWithin(sql, MaxTextDepth))
        return Verdict::TooDeep;
    PgQueryParseResult result = pg_query_parse(sql.c_str());
    const auto free = qScopeGuard([&result] { pg_query_free_parse_result(result); });
    if (result.error) {
        // The server reports the syntax error of what could be a statement
        // a client may run; anything else (SQLite's attach ...) is refused.
        static const QRegularExpression firstWord(QStringLiteral(R"(^\s*(\w+))"));
        const QString word = firstWord.match(QString::fromStdString(sql)).captured(1).toLower();
        static const QStringList statements = {QStringLiteral("select"), QStringLiteral("insert"), QStringLiteral("update"),
                                               QStringLiteral("delete"), QStringLiteral("with")};
        if (statements.contains(word))
            return Verdict::Allowed;
        *what = word.toUpper();
        return Verdict::Refused;
    }
    if (nesting(result.parse_tree) > MaxTreeDepth)
        return Verdict::TooDeep;
    QJsonParseError error;
    const QJsonDocument tree = QJsonDocument::fromJson(QByteArray(result.parse_tree), &error);
    if (error.error != QJsonParseError::NoError) {
        // Never let through what could not be checked.
        *what = QStringLiteral("无法检查的语句");
        return Verdict::Refused;
    }
    const QJsonArray statements = tree.object().value(QStringLiteral("stmts")).toArray();
    if (statements.size() > 1)
        return Verdict::SecondStatement;
    if (statements.isEmpty())
        return Verdict::Allowed;
    const QJsonObject statement = statements.first().toObject().value(QStringLiteral("stmt")).toObject();
    const QString kind = statement.keys().value(0);
    if (kind != u"SelectStmt" && kind != u"InsertStmt" && kind != u"UpdateStmt" && kind != u"DeleteStmt") {
        *what = kind.chopped(kind.endsWith(u"Stmt") ? 4 : 0).toUpper();
        return Verdict::Refused;
    }
    *what = refusalIn(statement, found);
    return what->isEmpty() ? Verdict::Allowed : Verdict::Refused;
}

} // namespace storage
