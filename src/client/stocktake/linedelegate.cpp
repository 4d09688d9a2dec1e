/*
 * Edits grid cells in a line edit with a length cap. A Count column also restricts typing to
 * digits and moves values between model and editor as whole numbers; a Text column moves them as
 * strings.
 */
#include "linedelegate.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>

#include "datasetmodel.h"

LineDelegate::LineDelegate(Kind kind, int maxLength, QObject *parent)
    : QStyledItemDelegate(parent), m_kind(kind), m_maxLength(maxLength)
{
}

QWidget *LineDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    auto *editor = new QLineEdit(parent);
    editor->setMaxLength(m_maxLength);
    if (m_kind == Kind::Count) {
        // Whole numbers from 0; no sign, no fraction.
        editor->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), editor));
    }
    return editor;
}

void LineDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const QVariant raw = index.data(DataSetModel::RawRole);
    QString text;
    if (!raw.isNull())
        text = m_kind == Kind::Count ? QString::number(raw.toLongLong()) : raw.toString();
    static_cast<QLineEdit *>(editor)->setText(text);
}

void LineDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    const QString text = static_cast<QLineEdit *>(editor)->text().trimmed();
    if (m_kind == Kind::Text)
        model->setData(index, text);
    else
        model->setData(index, text.isEmpty() ? QVariant() : QVariant(text.toLongLong()));
}
