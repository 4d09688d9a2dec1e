/*
 * Encodes text with libzint into black rectangles plus the symbol's overall size, then paints
 * those rectangles scaled into any target rectangle. The zint symbol lives only inside encode, and
 * the result keeps its own QRectF values. Empty data or a zint error leaves an invalid symbol that
 * carries a message. paint then draws nothing for that symbol.
 */
#include "barcodesymbol.h"

#include <QPainter>

#include <memory>

#include <zint.h>

namespace {

// Lets the unique_ptr free the zint symbol with ZBarcode_Delete on every return path of encode.
struct SymbolDeleter
{
    void operator()(zint_symbol *symbol) const { ZBarcode_Delete(symbol); }
};

} // namespace

BarcodeSymbol BarcodeSymbol::encode(Kind kind, const QString &data)
{
    BarcodeSymbol result;
    result.m_kind = kind;
    if (data.isEmpty()) {
        result.m_error = QStringLiteral("没有要编码的内容");
        return result;
    }
    std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
    symbol->symbology = kind == Kind::Code128 ? BARCODE_CODE128 : BARCODE_QRCODE;
    symbol->input_mode = UNICODE_MODE;
    symbol->show_hrt = 0;
    // Quiet zones scanners need: ten modules beside bars, four round a QR code.
    symbol->whitespace_width = kind == Kind::Code128 ? 10 : 4;
    symbol->whitespace_height = kind == Kind::Code128 ? 0 : 4;
    if (kind == Kind::Code128)
        symbol->height = 40;
    const QByteArray utf8 = data.toUtf8();
    const int status = ZBarcode_Encode_and_Buffer_Vector(
        symbol.get(), reinterpret_cast<const unsigned char *>(utf8.constData()), int(utf8.size()), 0);
    // A status below ZINT_ERROR is only a warning and still gives a usable symbol. An error, or no
    // vector output, leaves the symbol invalid with zint's own message.
    if (status >= ZINT_ERROR || !symbol->vector) {
        result.m_error = QString::fromUtf8(symbol->errtxt);
        return result;
    }
    result.m_size = QSizeF(symbol->vector->width, symbol->vector->height);
    for (const zint_vector_rect *rect = symbol->vector->rectangles; rect; rect = rect->next)
        result.m_bars.append(QRectF(rect->x, rect->y, rect->width, rect->height));
    return result;
}

qreal BarcodeSymbol::aspect() const
{
    // An invalid symbol has zero height, so this returns 1 instead of dividing by zero.
    return m_size.height() > 0 ? m_size.width() / m_size.height() : 1;
}

void BarcodeSymbol::paint(QPainter &painter, const QRectF &target) const
{
    if (!isValid() || target.isEmpty())
        return;
    QRectF area = target;
    // A QR code takes the largest centred square. For example, a 40×30 target gives a 30×30 area
    // that starts 5 units in from the left.
    if (m_kind == Kind::QrCode) {
        const qreal side = qMin(target.width(), target.height());
        area = QRectF(target.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
    }
    painter.save();
    painter.fillRect(area, Qt::white);
    painter.translate(area.topLeft());
    // Maps the symbol's own units onto the area, so each bar keeps its share of the whole symbol
    // at any print resolution.
    painter.scale(area.width() / m_size.width(), area.height() / m_size.height());
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    // Edges meet exactly: no antialiasing seams between modules.
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const QRectF &bar : m_bars)
        painter.drawRect(bar);
    painter.restore();
}
