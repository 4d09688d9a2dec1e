/*
 * Lets the user maintain one dictionary kind held in the shared T_DIC_M table; which kind is set
 * by the DictionaryKind the screen is built with. The list query and the insert carry m_kind.key,
 * which keeps the kinds apart. Update and delete go by the row id alone. The name is trimmed
 * before it is written.
 */
#include "tfrmgdzcset.h"

#include <QFormLayout>
#include <QLineEdit>

#include "referencesql.h"

TFrmGDZCSet::TFrmGDZCSet(const DictionaryKind &kind, QWidget *parent)
    : ReferenceListScreen({.counterTable = QStringLiteral("T_DIC_M"),
                           .idField = QStringLiteral("N_DIC_MR_ID"),
                           .nameField = QStringLiteral("N_DIC_INFO"),
                           .logNoun = kind.caption + QStringLiteral("："),
                           .helpTopic = kind.helpTopic,
                           .clearBlankName = true},
                          parent),
      m_kind(kind),
      m_name(new QLineEdit(this))
{
    // A kind with an empty caption still gets a window title. Its log noun, though, is then just
    // the colon.
    setWindowTitle(kind.caption.isEmpty() ? QStringLiteral("设置") : kind.caption);
    m_name->setObjectName(QStringLiteral("LabeledEditName"));
    fieldsLayout()->addRow(QStringLiteral("名称："), m_name);
    resize(360, 420);
    start({{QStringLiteral("N_DIC_INFO"), kind.columnTitle, 300}});
}

QString TFrmGDZCSet::listSql() const
{
    return referencesql::dictionaryList(m_kind.key);
}

QString TFrmGDZCSet::statement(WriteMode mode) const
{
    // Example: "  仓库 " is written as "仓库". The edit itself keeps the spaces until the list shows
    // the stored row again.
    const QString name = m_name->text().trimmed();
    switch (mode) {
    case WriteMode::Insert:
        return referencesql::dictionaryInsert(currentId(), m_kind.key, name);
    case WriteMode::Update:
        return referencesql::dictionaryUpdate(currentId(), name);
    case WriteMode::Delete:
        break;
    }
    return referencesql::dictionaryDelete(currentId());
}

void TFrmGDZCSet::showRecord(const ClientDataSet &row)
{
    m_name->setText(row.text(QStringLiteral("N_DIC_INFO")));
}

void TFrmGDZCSet::clearRecord()
{
    m_name->clear();
}

void TFrmGDZCSet::setFieldsReadOnly(bool readOnly)
{
    m_name->setReadOnly(readOnly);
}
