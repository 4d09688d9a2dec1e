#pragma once

#include <QString>

// The values every screen reads: who is logged in to which account set, and
// what dialogs hand back to their callers. One instance for the run.
struct LoginValues
{
    QString CurUserName;
    QString CurUserCode;
    QString CurUserRights;   // 110 characters after login
    // As typed at login: further connections of this client sign in with it.
    QString CurPassword;
    QString CurZtNo;
    QString CurZtText;       // number, full stop, name
    QString CurProvider = QStringLiteral("DataSetProvider1");
    QString ServerComputer;
    QString ServerAddress;
    QString LocalComputer;
    QString GuideFlag;

    // Hand-over between a screen and its dialogs.
    QString DialogResultText;
    bool DialogOK = false;
    QString LogRemark;
};

LoginValues &loginValues();

inline const QString DeletePrompt = QStringLiteral("确实要删除整张单子吗？");
