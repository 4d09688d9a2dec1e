#include "assetlabel.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>

#include "reportprinter.h"

namespace {

// Below this the text could not be read; 1.8 mm is about 5 points.
constexpr qreal SmallestTextMm = 1.8;
constexpr int OneLine = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
constexpr int Wrapped = Qt::AlignLeft | Qt::AlignTop | Qt::TextWrapAnywhere;

QFont sized(QFont font, qreal pixels)
{
    font.setPixelSize(qMax(1, int(pixels)));
    return font;
}

qreal wrappedHeight(const QString &text, const QFont &font, qreal width, QPaintDevice *device)
{
    return QFontMetricsF(font, device).boundingRect(QRectF(0, 0, width, 1e6), Wrapped, text).height();
}

qreal smaller(qreal pixels)
{
    return qMin(pixels - 1, pixels * 0.95);
}

// The largest font up to `pixels` whose line of `text` fits `size`.
QFont fitting(const QFont &base, qreal pixels, const QString &text, const QSizeF &size, QPaintDevice *device)
{
    QFont font = sized(base, pixels);
    for (;;) {
        const QFontMetricsF metrics(font, device);
        if (pixels <= 1 || (metrics.height() <= size.height() && metrics.horizontalAdvance(text) <= size.width()))
            return font;
        pixels = smaller(pixels);
        font = sized(base, pixels);
    }
}

// The number on one line across `band`, as large as the band allows.
AssetLabel::Text numberText(const QString &number, const QFont &base, const QRectF &band, QPaintDevice *device)
{
    QFont bold = base;
    bold.setBold(true);
    return {number, fitting(bold, band.height(), number, band.size(), device), band, OneLine};
}

// The lines stacked in `area`: one size for all, the largest at which they
// fit, wrapped where one line is too narrow; at the smallest readable size
// what still does not fit is cut with "…".
QList<AssetLabel::Text> stackedTexts(const QStringList &lines, const QFont &base, const QRectF &area, qreal largest,
                                     qreal smallest, QPaintDevice *device)
{
    QList<AssetLabel::Text> texts;
    if (lines.isEmpty() || area.isEmpty())
        return texts;
    for (qreal pixels = largest; pixels >= 1; pixels = smaller(pixels)) {
        const QFont font = sized(base, pixels);
        const qreal lineHeight = QFontMetricsF(font, device).height();
        QList<qreal> heights;
        qreal total = 0;
        for (const QString &line : lines) {
            heights.append(qMax(lineHeight, wrappedHeight(line, font, area.width(), device)));
            total += heights.last();
        }
        if (total <= area.height()) {
            // Spare height goes between the lines.
            const qreal gap = (area.height() - total) / lines.size();
            qreal y = area.top() + gap / 2;
            for (int i = 0; i < lines.size(); ++i) {
                texts.append({lines[i], font, QRectF(area.left(), y, area.width(), heights[i]), Wrapped});
                y += heights[i] + gap;
            }
            return texts;
        }
        if (pixels <= smallest)
            break;
    }
    const qreal lineHeight = area.height() / lines.size();
    const QFont font = fitting(base, qMin(largest, smallest), QString(), QSizeF(area.width(), lineHeight), device);
    const QFontMetricsF metrics(font, device);
    for (int i = 0; i < lines.size(); ++i) {
        const QRectF line(area.left(), area.top() + i * lineHeight, area.width(), lineHeight);
        texts.append({metrics.elidedText(lines[i], Qt::ElideRight, line.width()), font, line, OneLine});
    }
    return texts;
}

} // namespace

QString AssetLabel::symbolData(BarcodeSymbol::Kind kind) const
{
    return kind == BarcodeSymbol::Kind::Code128 ? barcode : number;
}

AssetLabel::Layout AssetLabel::layout(const QRectF &rect, BarcodeSymbol::Kind kind, qreal dotsPerMm,
                                      QPaintDevice *device) const
{
    const qreal pad = 1.5 * dotsPerMm;
    const QRectF inner = rect.adjusted(pad, pad, -pad, -pad);
    const QFont base = ReportPrinter::printFont();
    Layout result;

    // The number, the one thing a person reads, across the whole top.
    const QRectF band(inner.topLeft(), QSizeF(inner.width(), qMin(inner.height() * 0.22, 6 * dotsPerMm)));
    result.texts.append(numberText(number, base, band, device));

    const QRectF below = inner.adjusted(0, band.height() + pad / 2, 0, 0);
    QStringList lines = {types.trimmed(), department.trimmed(), QStringLiteral("保管员：") + keeper};
    lines.removeAll(QString()); // what is not known takes no room
    const qreal numberPixels = result.texts.first().font.pixelSize();
    QRectF textArea;
    if (kind == BarcodeSymbol::Kind::QrCode) {
        // The code square at the left, the lines beside it.
        const qreal side = qMin(below.height(), below.width() / 2);
        result.symbol = QRectF(below.topLeft(), QSizeF(side, side));
        textArea = below.adjusted(side + pad, 0, 0, 0);
    } else {
        // The lines above the bars, the bars across the bottom.
        const qreal bars = inner.height() * 0.42;
        result.symbol = QRectF(inner.left(), inner.bottom() - bars, inner.width(), bars);
        textArea = QRectF(below.topLeft(), QPointF(below.right(), result.symbol.top() - pad / 2));
    }
    result.texts.append(stackedTexts(lines, base, textArea, numberPixels * 0.8, SmallestTextMm * dotsPerMm, device));
    return result;
}

void AssetLabel::paint(QPainter &painter, const QRectF &rect, BarcodeSymbol::Kind kind, qreal dotsPerMm) const
{
    const Layout placed = layout(rect, kind, dotsPerMm, painter.device());
    BarcodeSymbol::encode(kind, symbolData(kind)).paint(painter, placed.symbol);
    painter.save();
    painter.setPen(Qt::black);
    for (const Text &text : placed.texts) {
        painter.setFont(text.font);
        painter.drawText(text.rect, text.flags, text.text);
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
