#pragma once

#include "accountsetfiledialog.h"

class QComboBox;

// "数据库恢复": replaces an account-set file on the server by a backup
// file of this workstation, or by one of the server's automatic copies.
class TfrmDbRevert : public AccountSetFileDialog
{
    Q_OBJECT

public:
    explicit TfrmDbRevert(QWidget *parent = nullptr);

    static constexpr int HelpTopic = 1021;

    void choosePath() override;
    void start() override; // "开始恢复"
    // The server's automatic copies; null when it has none.
    QComboBox *automaticCopies() const { return m_copies; }

private:
    void fillAccountSets();
    void fillAutomaticCopies();
    void takeAutomaticCopy(int index);
    bool automaticCopyChosen() const;
    // The backup as the confirmation names it: file, date and size.
    QString backupDescription(const QString &path, bool automaticCopy) const;

    QComboBox *m_copies = nullptr;
    void failed(const QString &why);

};
