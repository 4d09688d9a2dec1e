/*
 * Shows fixed-asset suppliers from T_ZC_GONGYINGS as a list screen built on ReferenceListScreen.
 * The constructor passes the counter table, id and name fields, log noun and help topic to the
 * base, builds four edits into the base's form layout, then calls start with the grid columns.
 * listSql supplies the list query. statement builds the insert, update or delete SQL from
 * currentId() and the edits. showRecord, clearRecord and setFieldsReadOnly move values between the
 * current row and the edits, or lock them.
 */
#include "tfrmgdzcgyshang.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "referencesql.h"

TFrmGDZCGYShang::TFrmGDZCGYShang(QWidget *parent)
    : ReferenceListScreen({.counterTable = QStringLiteral("T_ZC_GONGYINGS"),
                           .idField = QStringLiteral("N_GYS_ID"),
                           .nameField = QStringLiteral("N_GYS_NAME"),
                           .logNoun = QStringLiteral("固定资产供应商："),
                           .helpTopic = 1130,
                           .clearBlankName = false},
                          parent),
      m_name(new QLineEdit(this)),
      m_phone(new QLineEdit(this)),
      m_contact(new QLineEdit(this)),
      m_remark(new QPlainTextEdit(this))
{
    setWindowTitle(QStringLiteral("固定资产供应商"));
    m_name->setObjectName(QStringLiteral("LabeledEditName"));
    m_phone->setObjectName(QStringLiteral("LabeledEditTel"));
    m_contact->setObjectName(QStringLiteral("LabeledEditLXR"));
    m_remark->setObjectName(QStringLiteral("MemoBeiZhu"));
    // With this set, Tab leaves the remark box for the next widget instead of inserting a tab
    // character.
    m_remark->setTabChangesFocus(true);
    m_remark->setFixedHeight(60);
    fieldsLayout()->addRow(QStringLiteral("名称："), m_name);
    fieldsLayout()->addRow(QStringLiteral("电话："), m_phone);
    fieldsLayout()->addRow(QStringLiteral("联系人："), m_contact);
    fieldsLayout()->addRow(QStringLiteral("备注："), m_remark);
    resize(640, 480);

    // N_GYS_ID is kept as a hidden column so the id stays in the list without being shown.
    start({
        {QStringLiteral("N_GYS_NAME"), QStringLiteral("供应商名称"), 160},
        {QStringLiteral("N_GYS_TEL"), QStringLiteral("电话"), 110},
        {QStringLiteral("N_GYS_LX_REN"), QStringLiteral("联系人"), 90},
        {QStringLiteral("N_REMARK"), QStringLiteral("备注"), 220},
        GridColumn{QStringLiteral("N_GYS_ID"), QStringLiteral("N_GYS_ID")}.hidden(),
    });
}

QString TFrmGDZCGYShang::listSql() const
{
    return referencesql::supplierList();
}

QString TFrmGDZCGYShang::statement(WriteMode mode) const
{
    // The insert and update SQL are built from one snapshot of currentId() and the texts as they
    // stand in the edits.
    const referencesql::Supplier supplier{currentId(), m_name->text(), m_phone->text(), m_contact->text(),
                                          m_remark->toPlainText()};
    switch (mode) {
    case WriteMode::Insert:
        return referencesql::supplierInsert(supplier);
    case WriteMode::Update:
        return referencesql::supplierUpdate(supplier);
    case WriteMode::Delete:
        // Delete leaves the switch, and so does any value outside the three cases; both end at the
        // delete statement, which needs only the id.
        break;
    }
    return referencesql::supplierDelete(currentId());
}

void TFrmGDZCGYShang::showRecord(const ClientDataSet &row)
{
    // The row is read by column name; the four names match the grid columns declared in the
    // constructor.
    m_name->setText(row.text(QStringLiteral("N_GYS_NAME")));
    m_phone->setText(row.text(QStringLiteral("N_GYS_TEL")));
    m_contact->setText(row.text(QStringLiteral("N_GYS_LX_REN")));
    m_remark->setPlainText(row.text(QStringLiteral("N_REMARK")));
}

void TFrmGDZCGYShang::clearRecord()
{
    m_name->clear();
    m_phone->clear();
    m_contact->clear();
    m_remark->clear();
}

void TFrmGDZCGYShang::setFieldsReadOnly(bool readOnly)
{
    m_name->setReadOnly(readOnly);
    m_phone->setReadOnly(readOnly);
    m_contact->setReadOnly(readOnly);
    m_remark->setReadOnly(readOnly);
}
