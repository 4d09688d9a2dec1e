#pragma once

#include <QString>

class QWidget;

// Help pages live under help/ beside the program; a topic path's
// backslashes are folders ("固定资产\系统简介.html" -> help/固定资产/系统简介.html).
QString helpDir();
void setHelpDir(const QString &folder); // tests; default: <program folder>/help

// The topic path of a help context number; empty when unknown.
QString helpTopicPath(int number);
// Shows a topic in the help window; tells the user when the page is missing.
void ShowHelpFile(const QString &topic, QWidget *parent = nullptr);
// Unknown numbers do nothing.
void ShowHelpTopic(int number, QWidget *parent = nullptr);
