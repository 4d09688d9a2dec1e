/*
 * Builds the HTTPS address of a stock-take's phone page from the configured host and port, and
 * renders it as a PNG QR code inside a data: URL.
 */
#include "phonepage.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QUrl>

#include "barcodesymbol.h"
#include "serverini.h"

namespace phonepage {

QString address(const QString &stockTakeKey)
{
    bool ok = false;
    const uint setting = serverIni().value(QStringLiteral("server"), QStringLiteral("webport")).toUInt(&ok);
    // A missing, non-numeric, zero or over-65535 setting falls back to DefaultWebPort; for example
    // "8443" gives 8443 and "abc" gives 2443.
    const uint port = ok && setting > 0 && setting <= 65535 ? setting : DefaultWebPort;
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(serverHost());
    url.setPort(int(port));
    url.setPath(QStringLiteral("/"));
    // The key is percent-encoded on its own, so a space or & in it cannot break the pd parameter:
    // "a b" becomes pd=a%20b.
    url.setQuery(QStringLiteral("pd=") + QString::fromLatin1(QUrl::toPercentEncoding(stockTakeKey)));
    return url.toString(QUrl::FullyEncoded);
}

QString qrDataUrl(const QString &stockTakeKey)
{
    const BarcodeSymbol symbol = BarcodeSymbol::encode(BarcodeSymbol::Kind::QrCode, address(stockTakeKey));
    // An address the QR encoder rejects yields an empty string instead of an image.
    if (!symbol.isValid())
        return {};
    QImage image(330, 330, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    QPainter painter(&image);
    // The symbol is painted over the whole 330-pixel white square.
    symbol.paint(painter, QRectF(0, 0, image.width(), image.height()));
    painter.end();
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    image.save(&png, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.data().toBase64());
}

} // namespace phonepage
