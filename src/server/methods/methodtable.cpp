/*
 * Maps each remote method name to its argument count, an adapter lambda, and whether it may be
 * called before sign-in. callMethod looks the name up and demands sign-in for entries that are not
 * anonymous. It then wraps the CBOR arguments in Arguments, which rejects a wrong count at once
 * and rejects each argument of the wrong CBOR type when the adapter reads it. Each adapter
 * converts the typed arguments for the TFWQ method and turns its return into a CBOR value. Every
 * failure raised here is a MethodError with a Chinese message that names the method.
 */
#include "methodtable.h"

#include <QCborMap>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>

#include <functional>

#include "methoderror.h"
#include "tfwq.h"

namespace {

// Checked access to the arguments of one call.
class Arguments
{
public:
    // A count mismatch throws before any adapter runs: SignIn given two arguments fails with
    // "SignIn 需要 3 个参数，收到 2 个".
    Arguments(const QString &method, const QCborArray &args, qsizetype expected)
        : m_method(method), m_args(args)
    {
        if (args.size() != expected)
            throw MethodError(QStringLiteral("%1 需要 %2 个参数，收到 %3 个")
                                  .arg(method).arg(expected).arg(args.size()));
    }

    // Each accessor checks the CBOR type at position i and throws on a mismatch. Index i is in
    // range because the constructor fixed the count, and every adapter in the table reads only
    // indices below its entry's count.
    QString text(qsizetype i) const
    {
        const QCborValue value = m_args.at(i);
        if (!value.isString())
            wrongType(i, "文本");
        return value.toString();
    }

    // Only CBOR integers pass; a floating value such as 3.0 is refused rather than converted.
    qint64 integer(qsizetype i) const
    {
        const QCborValue value = m_args.at(i);
        if (!value.isInteger())
            wrongType(i, "整数");
        return value.toInteger();
    }

    QCborMap map(qsizetype i) const
    {
        const QCborValue value = m_args.at(i);
        if (!value.isMap())
            wrongType(i, "映射");
        return value.toMap();
    }

    bool boolean(qsizetype i) const
    {
        const QCborValue value = m_args.at(i);
        if (!value.isBool())
            wrongType(i, "布尔值");
        return value.toBool();
    }

    QByteArray bytes(qsizetype i) const
    {
        const QCborValue value = m_args.at(i);
        if (!value.isByteArray())
            wrongType(i, "字节串");
        return value.toByteArray();
    }

private:
    // Reports the position counted from 1, so index 0 appears as "第 1 个".
    [[noreturn]] void wrongType(qsizetype i, const char *expected) const
    {
        throw MethodError(QStringLiteral("%1 的第 %2 个参数应为%3")
                              .arg(m_method).arg(i + 1).arg(QString::fromUtf8(expected)));
    }

    QString m_method;
    QCborArray m_args;
};

using Method = std::function<QCborValue(TFWQ &, const Arguments &)>;

struct Entry
{
    qsizetype argumentCount;
    Method method;
    // What a connection may call before it signs in.
    bool anonymous = false;
};

// Names the third initialiser of a table entry; entries that leave it out can be called only after
// sign-in.
constexpr bool Anonymous = true;

// A function-local static, so the language initialises it exactly once, even when several threads
// reach it first together; after that lookups only read it.
const QHash<QString, Entry> &methods()
{
    static const QHash<QString, Entry> table = {
        {QStringLiteral("SetZT"), {1, [](TFWQ &f, const Arguments &a) { f.SetZT(a.text(0)); return QCborValue(nullptr); }, Anonymous}},
        {QStringLiteral("SignIn"), {3, [](TFWQ &f, const Arguments &a) {
             return QCborValue(f.SignIn(a.text(0), a.text(1), a.text(2)));
         }, Anonymous}},
        {QStringLiteral("ChangePassword"), {2, [](TFWQ &f, const Arguments &a) {
             return QCborValue(f.ChangePassword(a.text(0), a.text(1)));
         }}},
        {QStringLiteral("SetUserPassword"), {2, [](TFWQ &f, const Arguments &a) {
             f.SetUserPassword(a.text(0), a.text(1));
             return QCborValue(nullptr);
         }}},
        {QStringLiteral("SignedInUser"), {0, [](TFWQ &f, const Arguments &) { return QCborValue(f.SignedInUser()); }}},
        {QStringLiteral("Sting"), {1, [](TFWQ &f, const Arguments &a) { f.Sting(a.text(0)); return QCborValue(nullptr); }}},
        {QStringLiteral("BeginTransAlone"), {0, [](TFWQ &f, const Arguments &) { return QCborValue(f.BeginTransAlone()); }}},
        {QStringLiteral("GetTime"), {0, [](TFWQ &f, const Arguments &) { return QCborValue(f.GetTime()); }, Anonymous}},
        {QStringLiteral("GetClient"), {2, [](TFWQ &f, const Arguments &a) {
             f.GetClient(a.text(0), a.text(1));
             return QCborValue(nullptr);
         }, Anonymous}},
        {QStringLiteral("WriteLog"), {4, [](TFWQ &f, const Arguments &a) {
             f.WriteLog(a.text(0), a.text(1), a.text(2), a.boolean(3));
             return QCborValue(nullptr);
         }}},
        {QStringLiteral("DelZT"), {1, [](TFWQ &f, const Arguments &a) { f.DelZT(a.text(0)); return QCborValue(nullptr); }}},
        {QStringLiteral("IsTimeOver"), {0, [](TFWQ &f, const Arguments &) { return QCborValue(f.IsTimeOver()); }, Anonymous}},
        {QStringLiteral("ZTInUse"), {1, [](TFWQ &f, const Arguments &a) { return QCborValue(f.ZTInUse(a.text(0))); }}},
        {QStringLiteral("GetWinVserion"), {0, [](TFWQ &f, const Arguments &) { return QCborValue(f.GetWinVserion()); }, Anonymous}},
        {QStringLiteral("ConnectZT0"), {0, [](TFWQ &f, const Arguments &) { f.ConnectZT0(); return QCborValue(nullptr); }}},
        {QStringLiteral("FreeZT0"), {0, [](TFWQ &f, const Arguments &) { f.FreeZT0(); return QCborValue(nullptr); }}},
        {QStringLiteral("StingZT0"), {1, [](TFWQ &f, const Arguments &a) { f.StingZT0(a.text(0)); return QCborValue(nullptr); }}},
        {QStringLiteral("GetCompanyName"), {0, [](TFWQ &f, const Arguments &) { return QCborValue(f.GetCompanyName()); }, Anonymous}},
        {QStringLiteral("CreateZT"), {1, [](TFWQ &f, const Arguments &a) { f.CreateZT(a.text(0)); return QCborValue(nullptr); }}},
        {QStringLiteral("SavePictrue"), {5, [](TFWQ &f, const Arguments &a) {
             // a.integer(4) yields a qint64, and int() converts it for the fifth parameter.
             f.SavePictrue(a.bytes(0), a.text(1), a.text(2), a.text(3), int(a.integer(4)));
             return QCborValue(nullptr);
         }}},
        {QStringLiteral("BackUp_Data"), {1, [](TFWQ &f, const Arguments &a) {
             // A null byte array becomes CBOR null, so the client can tell "no copy" apart from an
             // empty copy.
             const QByteArray copy = f.BackUp_Data(a.text(0));
             return copy.isNull() ? QCborValue(nullptr) : QCborValue(copy);
         }}},
        {QStringLiteral("SetRecvert"), {2, [](TFWQ &f, const Arguments &a) {
             return QCborValue(f.SetRecvert(a.text(0), a.text(1)));
         }}},
        {QStringLiteral("BackUp_Open"), {1, [](TFWQ &f, const Arguments &a) { return f.BackUp_Open(a.text(0)); }}},
        {QStringLiteral("BackUp_Read"), {2, [](TFWQ &f, const Arguments &a) {
             return QCborValue(f.BackUp_Read(a.integer(0), a.integer(1)));
         }}},
        {QStringLiteral("BackUp_Close"), {0, [](TFWQ &f, const Arguments &) { f.BackUp_Close(); return QCborValue(nullptr); }}},
        {QStringLiteral("Restore_Open"), {1, [](TFWQ &f, const Arguments &a) { f.Restore_Open(a.text(0)); return QCborValue(nullptr); }}},
        {QStringLiteral("Restore_Write"), {2, [](TFWQ &f, const Arguments &a) {
             // In wire order the integer comes first, then the byte chunk.
             f.Restore_Write(a.integer(0), a.bytes(1));
             return QCborValue(nullptr);
         }}},
        {QStringLiteral("Restore_Close"), {0, [](TFWQ &f, const Arguments &) { return QCborValue(f.Restore_Close()); }}},
        {QStringLiteral("Restore_Cancel"), {0, [](TFWQ &f, const Arguments &) { f.Restore_Cancel(); return QCborValue(nullptr); }}},
        {QStringLiteral("AutoBackups"), {0, [](TFWQ &f, const Arguments &) { return QCborValue(f.AutoBackups()); }}},
        {QStringLiteral("AutoBackupFailure"), {0, [](TFWQ &f, const Arguments &) { return QCborValue(f.AutoBackupFailure()); }}},
        {QStringLiteral("AuditTrail"), {1, [](TFWQ &f, const Arguments &a) {
             // The map is converted to a JSON object for AuditTrail, and the JSON answer is
             // converted back to CBOR. CBOR values without a JSON form follow Qt's conversion
             // rules; for example, byte strings become base64url text.
             return QCborValue::fromJsonValue(f.AuditTrail(a.map(0).toJsonObject()));
         }}},
        {QStringLiteral("VerifyAudit"), {0, [](TFWQ &f, const Arguments &) { return QCborValue::fromJsonValue(f.VerifyAudit()); }}},
    };
    return table;
}

} // namespace

QCborValue callMethod(TFWQ &fwq, const QString &name, const QCborArray &args)
{
    // The name is passed through quoted, so at most 200 characters of an unknown name reach the
    // message.
    const auto it = methods().constFind(name);
    if (it == methods().constEnd())
        throw MethodError(QStringLiteral("没有这个远程方法: %1").arg(quoted(name)));
    // The sign-in check runs before the arguments are counted or typed; anonymous entries skip it.
    if (!it->anonymous)
        fwq.requireSignedIn(name);
    // The count is checked here, but types are checked only as the adapter reads each argument.
    // Every adapter reads all its arguments before calling the TFWQ method, so a bad third
    // argument fails before the method runs.
    const Arguments arguments(name, args, it->argumentCount);
    return it->method(fwq, arguments);
}
