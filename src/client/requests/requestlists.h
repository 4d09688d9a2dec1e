#pragma once

#include <QString>

class DateBox;
class QComboBox;

// Filter helpers the request screens share.

// The names of the top-level asset types, no item chosen.
void fillTopTypeNames(QComboBox *box);
// The N_DIC_INFO entries of dictionary `key`, no item chosen.
void fillDictionary(QComboBox *box, const QString &key);
// " AND datediff('d',column,'from') <= 0" and the to-date condition, for
// the boxes that hold a value.
QString dateConditions(const QString &column, const DateBox *from, const DateBox *to);
