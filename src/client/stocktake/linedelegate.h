#pragma once

#include <QRegularExpression>
#include <QStyledItemDelegate>

// The editor of an editable grid column: a line edit that takes only what
// `allowed` matches, at most `maxLength` characters. As a count, an empty
// cell is stored as no value and digits as a whole number.
class LineDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    enum class Kind { Text, Count };

    LineDelegate(Kind kind, int maxLength, QObject *parent = nullptr);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

private:
    Kind m_kind;
    int m_maxLength;
};
