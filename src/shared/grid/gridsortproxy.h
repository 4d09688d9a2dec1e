#pragma once

#include <QCollatorSortKey>
#include <QSortFilterProxyModel>

#include <optional>
#include <vector>

// Sorts a grid by one column with each row's key computed once per sort
// (numbers, moments, collation keys) instead of once per comparison, so
// a title click on 100,000 rows stays quick. Empty values sort last.
class GridSortProxy : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit GridSortProxy(QObject *parent = nullptr);

    void setSourceModel(QAbstractItemModel *model) override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    struct Key
    {
        bool null = true;
        double number = 0; // numbers, moments and booleans
        std::optional<QCollatorSortKey> text;
    };

    void buildKeys(int column) const;
    void forgetKeys() const;

    QList<QMetaObject::Connection> m_sourceConnections;
    mutable std::vector<Key> m_keys; // by source row
    mutable int m_keyColumn = -1;
};
