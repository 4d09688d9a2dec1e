#pragma once

#include <QString>

// The captions the screens give the columns that layouts print, so a
// layout's field reads "子类名称" rather than N_ZL_ID wherever no screen
// named it otherwise.
namespace printcaptions {

// The usual caption of a column; empty when it has none.
QString usual(const QString &column);

} // namespace printcaptions
