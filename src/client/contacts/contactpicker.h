#pragma once

#include <QString>

#include <optional>

class QWidget;

// The name picker of every person field: shows the contact archive with
// 选择 enabled; the chosen contact's name (MC, possibly empty), or nothing
// when the user closed it without choosing.
std::optional<QString> pickContactName(QWidget *parent);
