#pragma once

#include <QDate>
#include <QString>

#include <functional>

// The workstation's clock and name, replaceable so that day changes and
// computer names can be tested.
namespace environment {

QDate today();
QString computerName();
// Opens a file with the desktop's program for it; false when none took it.
bool openDocument(const QString &path);

// Ends the client program (all its event loops) with `code`.
void endProgram(int code);

void setToday(std::function<QDate()> clock);          // empty restores the real one
void setProgramEnd(std::function<void(int)> end);     // likewise
void setComputerName(std::function<QString()> name);  // likewise
void setDocumentOpener(std::function<bool(const QString &)> opener);

} // namespace environment
