#pragma once

#include <QList>
#include <QString>

#include "barcodesymbol.h"
#include "labelstock.h"

class QPagedPaintDevice;
class QPainter;

// What one asset label shows: the symbol, and beside it the asset number,
// type names, department and keeper.
struct AssetLabel
{
    QString number;    // N_M_ID
    QString barcode;   // N_TX_NUM
    QString types;     // category / sub-type / minor type
    QString department;
    QString keeper;

    // What the symbol holds: the barcode for Code 128, the asset number for QR.
    QString symbolData(BarcodeSymbol::Kind kind) const;

    // Draws the label into `rect` (device units; `dotsPerMm` converts).
    void paint(QPainter &painter, const QRectF &rect, BarcodeSymbol::Kind kind, qreal dotsPerMm) const;
};

// Lays the labels out on pages of the stock, starting new pages as needed.
// The device's page size must be the stock's page.
void paintLabelSheets(QPagedPaintDevice &device, QPainter &painter, const QList<AssetLabel> &labels,
                      const LabelStock &stock, BarcodeSymbol::Kind kind);
