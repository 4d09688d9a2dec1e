#pragma once

#include <QString>

// Where exported lists go and how they are handed to the desktop: the same
// for the client and the server console.
namespace exportfiles {

// The user's own folder for exports (in their documents folder), made when missing.
QString folder();
// A new file in folder() named after `title` and the moment, ending in `suffix`.
QString newFilePath(const QString &title, const QString &suffix);
// Opens a file or folder with the desktop's program for it; false when none
// took it. On X11 desktops that is xdg-open's exit status: a started
// xdg-open alone proves nothing.
bool openWithDesktop(const QString &path);
// What the user is told about a file written that nothing opened.
QString notOpenedText(const QString &path);

} // namespace exportfiles
