#pragma once

#include <QObject>
#include <QStringList>

class QComboBox;

// The three linked type drop-downs (类别名称, 子 类 名, 小 类 名): each
// level lists the children of the item chosen above it, found by type key.
// A text that matches no item chooses nothing, so the level below stays
// empty; changing a level empties the levels below it.
class TypeChain : public QObject
{
    Q_OBJECT

public:
    TypeChain(QComboBox *top, QComboBox *second, QComboBox *third, QObject *parent = nullptr);

    // Fills the top level from the table; the lower ones start empty.
    void fill();
    // Shows stored texts without reading children (a stored document).
    void setTexts(const QString &top, const QString &second, const QString &third);
    void clear();
    QString topText() const;
    QString secondText() const;
    QString thirdText() const;

signals:
    // A level's text changed by the user (not by setTexts or clear).
    void changed();

private:
    void topChanged();
    void secondChanged();
    void refill(QComboBox *box, QStringList *keys, const QString &parentKey);

    QComboBox *m_top;
    QComboBox *m_second;
    QComboBox *m_third;
    QStringList m_topKeys;
    QStringList m_secondKeys;
    bool m_loading = false;
};
