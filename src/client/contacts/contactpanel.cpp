/*
 * Builds the contact particulars form and moves a ContactRecord into and out of it. The
 * constructor lays out labelled line edits in two label-and-edit column pairs, adds a remark box
 * and two choice combos, and installs key filters on the number fields. m_edits collects the line
 * edits the user can type into, so setEditable() locks them together. showContact(), read() and
 * clear() map the record's fields one to one onto these widgets.
 */
#include "contactpanel.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "contactchoicecombo.h"
#include "contactcode.h"
#include "contactkeyfilter.h"
#include "contactsql.h"

ContactPanel::ContactPanel(QWidget *parent)
    : QGroupBox(parent)
{
    QWidget *panel = this;
    auto *layout = new QGridLayout(panel);
    // Each edit takes grid column 2*column+1, with its label just to its left, so panel column 0
    // uses grid columns 0 and 1 and panel column 1 uses grid columns 2 and 3.
    auto addEdit = [&](int row, int column, const QString &label, const QString &name) {
        auto *edit = new QLineEdit(panel);
        edit->setObjectName(name);
        layout->addWidget(new QLabel(label, panel), row, column * 2);
        layout->addWidget(edit, row, column * 2 + 1);
        m_edits.append(edit);
        return edit;
    };
    m_company = addEdit(0, 0, QStringLiteral("单位名称："), QStringLiteral("LabeledEditDWMC"));
    m_name = addEdit(1, 0, QStringLiteral("姓    名："), QStringLiteral("LabeledEditMC"));
    m_category = addEdit(2, 0, QStringLiteral("档案类别："), QStringLiteral("LabeledEditLB"));
    m_edits.removeOne(m_category); // a display only
    // It stays read-only throughout, because it is no longer in m_edits, which setEditable()
    // walks.
    m_category->setReadOnly(true);
    m_phone = addEdit(3, 0, QStringLiteral("电话："), QStringLiteral("LabeledEditDH"));
    m_fax = addEdit(4, 0, QStringLiteral("传    真："), QStringLiteral("LabeledEditCZ"));
    m_web = addEdit(5, 0, QStringLiteral("网址："), QStringLiteral("LabeledEditWZ"));
    m_address = addEdit(6, 0, QStringLiteral("地    址："), QStringLiteral("LabeledEditDZ"));
    m_remark = new QPlainTextEdit(panel);
    m_remark->setObjectName(QStringLiteral("MemoBZ"));
    // Tab moves to the next field instead of being typed into the remark.
    m_remark->setTabChangesFocus(true);
    layout->addWidget(new QLabel(QStringLiteral("备    注："), panel), 7, 0, Qt::AlignTop);
    // The remark spans three rows (7 to 9) and grid columns 1 to 3, so the business and member
    // numbers start at row 10.
    layout->addWidget(m_remark, 7, 1, 3, 3);

    // A sex value outside the two items is kept by the combo rather than lost.
    m_sex = new ContactChoiceCombo({QStringLiteral("女"), QStringLiteral("男")}, panel);
    m_sex->setObjectName(QStringLiteral("ComboBoxXB"));
    layout->addWidget(new QLabel(QStringLiteral("性别："), panel), 0, 2);
    layout->addWidget(m_sex, 0, 3);
    m_mobile = addEdit(1, 1, QStringLiteral("手    机："), QStringLiteral("LabeledEditSJ"));
    m_postcode = addEdit(2, 1, QStringLiteral("邮编："), QStringLiteral("LabeledEditYB"));
    m_email = addEdit(3, 1, QStringLiteral("邮    箱："), QStringLiteral("LabeledEditYX"));
    m_credit = addEdit(4, 1, QStringLiteral("信用："), QStringLiteral("LabeledEditXY"));
    m_account = addEdit(5, 1, QStringLiteral("账    号："), QStringLiteral("LabeledEditZH"));
    m_taxNumber = addEdit(6, 1, QStringLiteral("税号："), QStringLiteral("LabeledEditSH"));
    m_businessNo = addEdit(10, 0, QStringLiteral("业 务 号："), QStringLiteral("LabeledEditYWH"));
    m_memberNo = addEdit(10, 1, QStringLiteral("会员号："), QStringLiteral("LabeledEditHYH"));
    m_price = new ContactChoiceCombo(contactPriceClasses(), panel);
    m_price->setObjectName(QStringLiteral("ComboBoxXSJ"));
    layout->addWidget(new QLabel(QStringLiteral("销 售 价："), panel), 11, 0);
    layout->addWidget(m_price, 11, 1);
    // The stretch below row 11 keeps the fields packed at the top.
    layout->setRowStretch(12, 1);

    // Room for an area code, extension or several numbers: "021-12345678-8001".
    ContactKeyFilter::install(m_phone, ContactKeyFilter::Kind::Phone, PhoneLength);
    ContactKeyFilter::install(m_fax, ContactKeyFilter::Kind::Phone, PhoneLength);
    // Mobile takes up to 15 digits and postcode up to 6.
    ContactKeyFilter::install(m_mobile, ContactKeyFilter::Kind::Digits, 15);
    ContactKeyFilter::install(m_postcode, ContactKeyFilter::Kind::Digits, 6);
}

void ContactPanel::showContact(const ContactRecord &record)
{
    m_company->setText(record.company);
    m_name->setText(record.name);
    m_phone->setText(record.phone);
    m_fax->setText(record.fax);
    m_web->setText(record.web);
    m_address->setText(record.address);
    m_remark->setPlainText(record.remark);
    // setValue blocks the combo's signals, so showing a record emits no change signal.
    m_sex->setValue(record.sex);
    m_mobile->setText(record.mobile);
    m_postcode->setText(record.postcode);
    m_email->setText(record.email);
    m_credit->setText(record.credit);
    m_account->setText(record.account);
    m_taxNumber->setText(record.taxNumber);
    m_businessNo->setText(record.businessNo);
    m_memberNo->setText(record.memberNo);
    m_price->setValue(record.priceClass);
}

void ContactPanel::clear()
{
    ContactRecord empty;
    // An empty price class would leave the combo with no choice, so a cleared panel starts on the
    // default class instead.
    empty.priceClass = DefaultPriceClass;
    showContact(empty);
}

ContactRecord ContactPanel::read(const QString &code, const QString &categoryCode) const
{
    // The category edit only displays a name and is never read back; the caller supplies the
    // category code.
    ContactRecord record;
    record.code = code;
    record.company = m_company->text();
    record.name = m_name->text();
    record.sex = m_sex->value();
    record.mobile = m_mobile->text();
    record.postcode = m_postcode->text();
    record.phone = m_phone->text();
    record.address = m_address->text();
    record.fax = m_fax->text();
    record.email = m_email->text();
    record.web = m_web->text();
    record.credit = m_credit->text();
    record.account = m_account->text();
    record.taxNumber = m_taxNumber->text();
    // The remark is read as plain text, with its line breaks kept.
    record.remark = m_remark->toPlainText();
    record.businessNo = m_businessNo->text();
    record.memberNo = m_memberNo->text();
    // A combo still showing a value outside its list returns that value unchanged.
    record.priceClass = m_price->value();
    record.categoryCode = categoryCode;
    return record;
}

void ContactPanel::setEditable(bool editable)
{
    for (QLineEdit *edit : std::as_const(m_edits))
        edit->setReadOnly(!editable);
    m_remark->setReadOnly(!editable);
    // The combos are disabled, not made read-only, since QComboBox has no read-only state.
    m_sex->setEnabled(editable);
    m_price->setEnabled(editable);
}
