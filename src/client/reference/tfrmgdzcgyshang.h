/*
 * Declares the supplier list screen: the four edits it owns, the overrides that map them to a
 * T_ZC_GONGYINGS row, and nameEdit, which returns the name edit to the base class.
 */
#pragma once

#include "referencelistscreen.h"

class QLineEdit;
class QPlainTextEdit;

// Suppliers of fixed assets (T_ZC_GONGYINGS); deleting only marks a row.
class TFrmGDZCGYShang : public ReferenceListScreen
{
    Q_OBJECT

public:
    explicit TFrmGDZCGYShang(QWidget *parent = nullptr);

protected:
    QString listSql() const override;
    QString statement(WriteMode mode) const override;
    void showRecord(const ClientDataSet &row) override;
    void clearRecord() override;
    void setFieldsReadOnly(bool readOnly) override;
    QLineEdit *nameEdit() const override { return m_name; }

private:
    QLineEdit *m_name;
    QLineEdit *m_phone;
    QLineEdit *m_contact;
    QPlainTextEdit *m_remark;
};
