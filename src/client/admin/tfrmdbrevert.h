#pragma once

#include "accountsetfiledialog.h"

// "数据库恢复": replaces an account-set file on the server by a backup
// file, named as the server machine sees it.
class TfrmDbRevert : public AccountSetFileDialog
{
    Q_OBJECT

public:
    explicit TfrmDbRevert(QWidget *parent = nullptr);

    static constexpr int HelpTopic = 1021;

    void choosePath() override;
    void start() override; // "开始恢复"

private:
    void fillAccountSets();
    void failed(const QString &why);

};
