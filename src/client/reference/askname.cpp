/*
 * Shows the name dialog prefilled with `initial` and returns the text it left in DialogResultText;
 * a cancel or an empty result gives nothing.
 */
#include "askname.h"

#include <QLineEdit>

#include "loginvalues.h"
#include "tfrmset_name.h"

std::optional<QString> askName(QWidget *parent, const QString &initial)
{
    TfrmSet_Name dialog(parent);
    dialog.nameEdit()->setText(initial);
    if (dialog.exec() != QDialog::Accepted || loginValues().DialogResultText.isEmpty())
        return std::nullopt;
    return loginValues().DialogResultText;
}
