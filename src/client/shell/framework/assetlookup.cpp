/*
 * Looks up the text of a bar-code or asset-number field when the user has changed it. m_pending is
 * set only by the user's typing, and cleared by setEditing, markSettled and lookUp.
 * editingFinished calls settle, which calls lookUp only while a change is pending. lookUp checks
 * the edit state, runs the finder, and emits found or notFound. On a miss it also tells the user
 * and returns focus to the field. The default finder searches T_ENTERPRISE for available assets,
 * plus the document's own asset.
 */
#include "assetlookup.h"

#include <QLineEdit>

#include "assetstates.h"
#include "clientdataset.h"
#include "prompt.h"
#include "sqlroutines.h"
#include "tfrmdatamodule.h"

AssetLookup::AssetLookup(QLineEdit *field, const QString &column, QObject *parent)
    : AssetLookup(field, Finder(), Editing(), parent)
{
    m_column = column;
    // Only the N_M_ID column changes the not-found message; every other column keeps the bar-code
    // message.
    if (column == u"N_M_ID")
        m_notFoundMessage = QStringLiteral("没有找到该编号的资产！");
    m_finder = [this](const QString &text) { return findAsset(text); };
    m_editingTest = [this] { return m_editing; };
}

AssetLookup::AssetLookup(QLineEdit *field, Finder finder, Editing editing, QObject *parent)
    : QObject(parent),
      m_field(field),
      m_finder(std::move(finder)),
      m_editingTest(std::move(editing)),
      m_notFoundMessage(QStringLiteral("没有找到该条形码的资产！"))
{
    // textEdited fires for the user's typing only, never for setText.
    connect(m_field, &QLineEdit::textEdited, this, [this] { m_pending = true; });
    connect(m_field, &QLineEdit::editingFinished, this, &AssetLookup::settle);
}

void AssetLookup::setEditing(bool editing)
{
    m_editing = editing;
    m_pending = false;
}

QString AssetLookup::sql(const QString &text) const
{
    // An asset counts as available when its state is Unused or InUse and it is not lent out.
    QString free = QStringLiteral("(T_ENTERPRISE.N_STATE in ('") + assetstate::Unused + QStringLiteral("','")
                   + assetstate::InUse + QStringLiteral("') and T_ENTERPRISE.N_JIECHU = '") + assetstate::NotLent
                   + QStringLiteral("')");
    // The document's own asset is allowed even when it is no longer available, so a document being
    // modified can keep its asset.
    if (!m_ownAsset.isEmpty())
        free = u'(' + free + QStringLiteral(" or T_ENTERPRISE.N_ID = '") + sqlEscape(m_ownAsset) + QStringLiteral("')");
    return QStringLiteral("select T_ENTERPRISE.*, T_ZC_GONGYINGS.N_GYS_NAME, T_ZC_GONGYINGS.N_STATE as N_GYS_STATE "
                          "from T_ENTERPRISE left join T_ZC_GONGYINGS on T_ENTERPRISE.N_TONGYSHANG = T_ZC_GONGYINGS.N_GYS_ID "
                          "where ")
           + free + QStringLiteral(" and T_ENTERPRISE.") + m_column + QStringLiteral(" = '") + sqlEscape(text)
           + QStringLiteral("' order by T_ENTERPRISE.N_ID");
}

std::optional<QVariantMap> AssetLookup::findAsset(const QString &text) const
{
    ClientDataSet &query = dataModule().ADOQryComm;
    OpenSql(query, sql(text));
    if (query.isEmpty())
        return std::nullopt;
    return query.rowMap();
}

bool AssetLookup::settle()
{
    // Nothing pending counts as success, so a save path can call settle without any checks of its
    // own.
    return !m_pending || lookUp();
}

bool AssetLookup::lookUp()
{
    // m_pending is cleared first. The message box takes focus and fires editingFinished again, and
    // that second call then finds nothing pending.
    m_pending = false;
    // Outside the edit state the change is dropped and counted as success.
    if (!m_editingTest())
        return true;
    const QString text = m_field->text().trimmed();
    // An emptied field emits notFound, with no message, so the screen forgets the row the field
    // named before.
    if (text.isEmpty()) {
        emit notFound(text);
        return true;
    }
    if (const std::optional<QVariantMap> row = m_finder(text)) {
        emit found(*row);
        return true;
    }
    emit notFound(text);
    // On a miss the user is told, and the field gets focus back with its text selected for
    // retyping.
    inform(m_field->window(), m_notFoundMessage);
    m_field->setFocus();
    m_field->selectAll();
    return false;
}
