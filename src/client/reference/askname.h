#pragma once

#include <QString>

#include <optional>

class QWidget;

// Asks for a name in the name dialog, prefilled with `initial`; nothing
// when the user cancels.
std::optional<QString> askName(QWidget *parent, const QString &initial = {});
