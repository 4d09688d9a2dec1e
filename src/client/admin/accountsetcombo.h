#pragma once

#include <QComboBox>

class ClientDataSet;

// The "number.name" drop-down of the backup and restore screens, filled
// from the rows of ZT, optionally led by "全部帐套".
class AccountSetCombo : public QComboBox
{
    Q_OBJECT

public:
    explicit AccountSetCombo(QWidget *parent = nullptr);

    static inline const QString AllSets = QStringLiteral("全部帐套");

    // Rows of "select * from ZT" in `sets` (already open).
    void fill(ClientDataSet &sets, bool withAll);
    // Selects the entry of account set `number`; false when it has none.
    bool selectNumber(const QString &number);
    // The chosen entry's text before its first ".", or "全部帐套".
    QString number() const;
    bool allChosen() const { return currentText() == AllSets; }
};
