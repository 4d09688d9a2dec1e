#pragma once

#include <QList>
#include <QRectF>
#include <QString>

class QPainter;

// A barcode as vector shapes (libzint), drawn at any size: a label prints
// as sharp on a 203-dpi thermal printer as on a laser. Human-readable text
// is left to the caller.
class BarcodeSymbol
{
public:
    enum class Kind { Code128, QrCode };

    // An invalid symbol (error() says why) when the data cannot be encoded.
    static BarcodeSymbol encode(Kind kind, const QString &data);

    bool isValid() const { return m_error.isEmpty() && !m_bars.isEmpty(); }
    QString error() const { return m_error; }
    Kind kind() const { return m_kind; }
    // Width over height of the symbol with its quiet zone (QR: 1).
    qreal aspect() const;

    // Fills `target` (black on white): a QR code stays square and centred,
    // linear bars stretch to the target.
    void paint(QPainter &painter, const QRectF &target) const;

private:
    Kind m_kind = Kind::Code128;
    QList<QRectF> m_bars; // in the symbol's own units
    QSizeF m_size;
    QString m_error;
};
