/*
 * Shows Qt message boxes with no parent window; a question defaults to No, and only Yes returns
 * true.
 */
#include "prompt.h"

#include <QMessageBox>

void DialogPrompt::information(const QString &caption, const QString &text)
{
    QMessageBox::information(nullptr, caption, text, QMessageBox::Ok);
}

bool DialogPrompt::question(const QString &caption, const QString &text)
{
    return QMessageBox::warning(nullptr, caption, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes;
}
