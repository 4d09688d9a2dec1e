/*
 * Opens the contact archive as a modal picker with 选择 enabled and returns the current contact's
 * name, or nothing when the user did not choose.
 */
#include "contactpicker.h"

#include "loginvalues.h"
#include "tfrmjxc_tongxindangan.h"

std::optional<QString> pickContactName(QWidget *parent)
{
    TfrmJXC_Tongxindangan screen(parent);
    screen.setSelectEnabled(true);
    screen.exec();
    // DialogOK is a shared flag that the screen sets to true in choose and to false in reject, so
    // it tells a choice apart from a close.
    LoginValues &login = loginValues();
    if (!login.DialogOK)
        return std::nullopt;
    // The flag is cleared once it has been read, so a later dialog that never sets it cannot find
    // it still true.
    login.DialogOK = false;
    // A confirmed choice over an empty list still yields nothing, because there is no current row
    // to read.
    if (screen.ADOQryResult().isEmpty())
        return std::nullopt;
    return screen.ADOQryResult().text(QStringLiteral("MC"));
}
