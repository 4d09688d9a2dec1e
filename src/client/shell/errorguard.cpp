/*
 * Turns an exception that escaped an event into one message naming the user's action and a
 * readable reason. handle rethrows the exception to sort it by type. A lost connection is reported
 * only once and then ends the program. Any other failure goes to showFailure, which joins
 * actionName and explain. explain first looks for meanings that screens stored as a map property,
 * searching from the receiver up through its parents. It then tries the engine messages shared by
 * all screens, and otherwise falls back to the raw text. g_active and g_disconnectionReported are
 * the state shared between calls.
 */
#include "errorguard.h"

#include <QAbstractButton>
#include <QAction>
#include <QDebug>
#include <QMenu>
#include <QRegularExpression>
#include <QShortcut>
#include <QVariantMap>
#include <QWidget>

#include "environment.h"
#include "prompt.h"
#include "remoteerror.h"

namespace errorguard {

namespace {

// Set through setActive. It picks the message caption: "提示" once the main window exists, "错误"
// before that.
bool g_active = false;
// Stays true until reset() is called. Connection failures raised by later events therefore produce
// no further messages.
bool g_disconnectionReported = false;
const char *const MeaningsProperty = "errorguardMeanings";

QString plainCaption(QString text)
{
    // First "保存(&S)" becomes "保存(S)". The pattern then drops the trailing "(S)". Finally ASCII
    // spaces and full-width spaces (U+3000) are removed, so "保 存" becomes "保存".
    text.remove(u'&');
    // "保 存" and "保存(&S)" name the same action.
    static const QRegularExpression shortcut(QStringLiteral(R"(\(.\)$)"));
    // Only a single character in parentheses at the very end of the text is removed.
    text.remove(shortcut);
    text.remove(u' ');
    text.remove(u'\u3000');
    return text;
}

const QWidget *windowOf(const QObject *object)
{
    // An action or shortcut that is not itself a widget is resolved through its parents. The
    // result is null when no ancestor is a widget.
    for (; object; object = object->parent()) {
        if (const auto *widget = qobject_cast<const QWidget *>(object))
            return widget->window();
    }
    return nullptr;
}

QString screenMeaning(const QString &message, const QObject *receiver)
{
    // The dialog's own declaration first, then the screens it lies on.
    for (const QObject *object = receiver; object; object = object->parent()) {
        const QVariantMap meanings = object->property(MeaningsProperty).toMap();
        for (auto it = meanings.cbegin(); it != meanings.cend(); ++it) {
            if (message.contains(it.key(), Qt::CaseInsensitive))
                return it.value().toString();
        }
    }
    return {};
}

// "ID" and "dh" match only as the whole column name, ignoring case; the other rules match
// suffixes.
bool isCodeColumn(const QString &column)
{
    // Keys and numbers: YHCODE, N_ID, N_SG_ID, ztbh, dh.
    return column.endsWith(QStringLiteral("CODE"), Qt::CaseInsensitive)
           || column.endsWith(QStringLiteral("_ID"), Qt::CaseInsensitive)
           || column.endsWith(QStringLiteral("BH"), Qt::CaseInsensitive)
           || column.compare(QStringLiteral("ID"), Qt::CaseInsensitive) == 0
           || column.compare(QStringLiteral("dh"), Qt::CaseInsensitive) == 0;
}

QString sharedMeaning(const QString &message)
{
    // The capture stops at the first character that is not a word character or a dot. When several
    // columns are listed, only the first is used.
    static const QRegularExpression unique(QStringLiteral(R"(UNIQUE constraint failed: ([\w.]+))"),
                                           QRegularExpression::CaseInsensitiveOption);
    if (const auto match = unique.match(message); match.hasMatch()) {
        // Keeps the part after the last dot. For example, "YH.YHCODE" gives "YHCODE", which is a
        // code column, so the result is "编号已存在".
        const QString column = match.captured(1).section(u'.', -1);
        return isCodeColumn(column) ? QStringLiteral("编号已存在") : QStringLiteral("已有相同的记录");
    }
    // The checks run in order, so a message matching several patterns gets the earliest meaning.
    if (message.contains(QStringLiteral("NOT NULL constraint failed"), Qt::CaseInsensitive))
        return QStringLiteral("有必须填写的内容为空");
    if (message.contains(QStringLiteral("database is locked"), Qt::CaseInsensitive)
        || message.contains(QStringLiteral("database is busy"), Qt::CaseInsensitive))
        return QStringLiteral("数据正被其他用户使用，请稍后再试");
    if (message.contains(QStringLiteral("FOREIGN KEY constraint failed"), Qt::CaseInsensitive))
        return QStringLiteral("该资料正被其他资料引用");
    return {};
}

void showFailure(const QString &message, QObject *receiver)
{
    // An empty action name falls back to "操作". A unique-key failure with no known action shows as
    // "操作失败：编号已存在".
    const QString action = actionName(receiver);
    const QString explained = explain(message, receiver);
    const QString text = (action.isEmpty() ? QStringLiteral("操作") : action) + QStringLiteral("失败：") + explained;
    // The log keeps the raw engine message; only the dialog shows the explained text.
    qWarning().noquote() << "assetclient: action stopped:" << (action.isEmpty() ? QStringLiteral("-") : action)
                         << message;
    // Owned by the screen, so a modal screen keeps the message in front.
    // Before the main window exists the failure stops the start-up.
    prompt().message(const_cast<QWidget *>(windowOf(receiver)),
                     g_active ? QStringLiteral("提示") : QStringLiteral("错误"), text, QMessageBox::Ok,
                     Prompt::Icon::Warning);
}

} // namespace

void setActive(bool active) { g_active = active; }
void reset() { g_disconnectionReported = false; }

QString actionName(const QObject *receiver)
{
    // A button reports its own text. A menu reports its highlighted action, or nothing when no
    // action is highlighted.
    if (const auto *button = qobject_cast<const QAbstractButton *>(receiver)) {
        // A tool button of an action says the action's text.
        return plainCaption(button->text());
    }
    if (const auto *menu = qobject_cast<const QMenu *>(receiver)) {
        if (const QAction *chosen = menu->activeAction())
            return plainCaption(chosen->text());
        return {};
    }
    if (const auto *action = qobject_cast<const QAction *>(receiver))
        return plainCaption(action->text());
    if (const auto *shortcut = qobject_cast<const QShortcut *>(receiver))
        return plainCaption(shortcut->whatsThis());
    return {};
}

void setMeaning(QWidget *screen, const QString &engineText, const QString &meaning)
{
    // The map is read, changed and written back. Repeated calls therefore add entries, and a
    // repeated engine text replaces its earlier meaning.
    QVariantMap meanings = screen->property(MeaningsProperty).toMap();
    meanings.insert(engineText, meaning);
    screen->setProperty(MeaningsProperty, meanings);
}

QString explain(const QString &message, const QObject *receiver)
{
    if (QString meaning = screenMeaning(message, receiver); !meaning.isEmpty())
        return meaning;
    if (QString meaning = sharedMeaning(message); !meaning.isEmpty())
        return meaning;
    return message;
}

void handle(std::exception_ptr error, QObject *receiver)
{
    try {
        // The catch clauses are tried in order, so ConnectionLost is matched before RemoteError
        // and std::exception.
        std::rethrow_exception(error);
    } catch (const ConnectionLost &lost) {
        if (g_disconnectionReported)
            return;
        g_disconnectionReported = true;
        qWarning().noquote() << "assetclient: connection lost:" << lost.message();
        inform(nullptr, QStringLiteral("服务器已经断开,请检查服务器后重新进入系统!"));
        // The program ends with exit code 1 after the user is told.
        environment::endProgram(1);
    } catch (const RemoteError &failure) {
        showFailure(failure.message(), receiver);
    } catch (const std::exception &failure) {
        // The text from what() is read as UTF-8.
        showFailure(QString::fromUtf8(failure.what()), receiver);
    } catch (...) {
        showFailure(QStringLiteral("未知错误"), receiver);
    }
}

} // namespace errorguard
