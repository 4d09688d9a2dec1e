#include "assetlabel.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>

#include "reportprinter.h"

QString AssetLabel::symbolData(BarcodeSymbol::Kind kind) const
{
    return kind == BarcodeSymbol::Kind::Code128 ? barcode : number;
}

void AssetLabel::paint(QPainter &painter, const QRectF &rect, BarcodeSymbol::Kind kind, qreal dotsPerMm) const
{
    const qreal pad = 2 * dotsPerMm;
    const QRectF inner = rect.adjusted(pad, pad, -pad, -pad);
    const BarcodeSymbol symbol = BarcodeSymbol::encode(kind, symbolData(kind));

    // QR beside the text; a linear code below it, across the label.
    QRectF symbolArea;
    QRectF textArea;
    if (kind == BarcodeSymbol::Kind::QrCode) {
        const qreal side = qMin(inner.height(), inner.width() / 2);
        symbolArea = QRectF(inner.topLeft(), QSizeF(side, side));
        textArea = inner.adjusted(side + pad, 0, 0, 0);
    } else {
        symbolArea = QRectF(inner.left(), inner.top() + inner.height() * 0.5, inner.width(), inner.height() * 0.5);
        textArea = QRectF(inner.topLeft(), QSizeF(inner.width(), inner.height() * 0.5));
    }
    symbol.paint(painter, symbolArea);

    const QStringList lines = {number, types, department, QStringLiteral("保管员：") + keeper};
    const qreal lineHeight = textArea.height() / lines.size();
    QFont font = ReportPrinter::printFont();
    font.setPixelSize(qMax(1, int(lineHeight * 0.8)));
    painter.save();
    painter.setPen(Qt::black);
    for (int i = 0; i < lines.size(); ++i) {
        QFont lineFont = font;
        lineFont.setBold(i == 0);
        painter.setFont(lineFont);
        const QRectF line(textArea.left(), textArea.top() + i * lineHeight, textArea.width(), lineHeight);
        const QString shown = QFontMetricsF(lineFont, painter.device()).elidedText(lines[i], Qt::ElideRight, line.width());
        painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, shown);
    }
    painter.restore();
}

void paintLabelSheets(QPagedPaintDevice &device, QPainter &painter, const QList<AssetLabel> &labels,
                      const LabelStock &stock, BarcodeSymbol::Kind kind)
{
    const qreal dotsPerMm = device.logicalDpiX() / 25.4;
    const QRectF paper = device.pageLayout().fullRectPixels(device.logicalDpiX());
    const QRectF printable = device.pageLayout().paintRectPixels(device.logicalDpiX());
    // Label positions are measured from the paper's edge.
    const QPointF origin = paper.topLeft() - printable.topLeft();
    for (int i = 0; i < labels.size(); ++i) {
        const int onPage = i % stock.labelsPerPage();
        if (i > 0 && onPage == 0)
            device.newPage();
        const QRectF mm = stock.labelRect(onPage);
        const QRectF rect(origin + mm.topLeft() * dotsPerMm, mm.size() * dotsPerMm);
        labels[i].paint(painter, rect, kind, dotsPerMm);
    }
}
