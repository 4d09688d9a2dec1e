#pragma once

#include <QString>

// Where phones count a stock-take: the server's stock-take page (HTTPS on
// [server] webport of ServerIP.ini, 2443 as the packaged server serves it)
// opened at one stock-take, and that address as a QR code for the sheet.
namespace phonepage {

inline constexpr quint16 DefaultWebPort = 2443;

QString address(const QString &stockTakeKey);
// A PNG of the address's QR code as a data: URL, for the printed sheet.
QString qrDataUrl(const QString &stockTakeKey);

} // namespace phonepage
