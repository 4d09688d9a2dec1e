#pragma once

#include <QString>

// Folders of the print layouts beside the program: report/ holds the
// factory layouts, print/ the user's editable copies.
QString reportLayoutDir();
QString printLayoutDir();
void setLayoutRoot(const QString &folder); // tests; default: the program's folder

// Copies report/<fileName> over print/<fileName>; false when it cannot.
bool CopyPrintTemplate(const QString &fileName);
