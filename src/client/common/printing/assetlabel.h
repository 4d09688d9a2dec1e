#pragma once

#include <QFont>
#include <QList>
#include <QRectF>
#include <QString>

#include "barcodesymbol.h"
#include "labelstock.h"

class QPagedPaintDevice;
class QPaintDevice;
class QPainter;

// What one asset label shows: the symbol, the asset number across the top
// and beside or above the symbol the type names, department and keeper.
struct AssetLabel
{
    QString number;    // N_M_ID
    QString barcode;   // N_TX_NUM
    QString types;     // category / sub-type / minor type
    QString department;
    QString keeper;

    // One text as it is drawn: within `rect` with `flags`.
    struct Text
    {
        QString text;
        QFont font;
        QRectF rect;
        int flags = 0;
    };
    struct Layout
    {
        QRectF symbol;
        QList<Text> texts; // the number first
    };

    // What the symbol holds: the barcode for Code 128, the asset number for QR.
    QString symbolData(BarcodeSymbol::Kind kind) const;

    // Where everything goes in `rect` (device units; `dotsPerMm` converts),
    // measured for `device`. Texts shrink, then wrap, to fit; the asset
    // number is always whole.
    Layout layout(const QRectF &rect, BarcodeSymbol::Kind kind, qreal dotsPerMm, QPaintDevice *device) const;
    // Draws the label into `rect`.
    void paint(QPainter &painter, const QRectF &rect, BarcodeSymbol::Kind kind, qreal dotsPerMm) const;
};

// Lays the labels out on pages of the stock, starting new pages as needed.
// The device's page size must be the stock's page.
void paintLabelSheets(QPagedPaintDevice &device, QPainter &painter, const QList<AssetLabel> &labels,
                      const LabelStock &stock, BarcodeSymbol::Kind kind);
