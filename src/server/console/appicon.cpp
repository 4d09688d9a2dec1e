/*
 * Paints the application icon in code: a blue rounded square with a bold white "V". It is drawn at
 * five sizes, from 16 to 64 pixels, and gathered into one QIcon.
 */
#include "appicon.h"

#include <QFont>
#include <QPainter>
#include <QPixmap>

namespace {

QPixmap paintIcon(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x1f, 0x5f, 0xa8));
    // The corner radius is a sixth of the side, for example 8 px on a 48 px icon.
    painter.drawRoundedRect(QRectF(0, 0, size, size), size / 6.0, size / 6.0);
    QFont font;
    font.setBold(true);
    // This is integer arithmetic: at 22 px the letter is 66 / 4 = 16 px high.
    font.setPixelSize(size * 3 / 4);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QStringLiteral("V"));
    return pixmap;
}

} // namespace

QIcon applicationIcon()
{
    // Drawn rather than shipped: one less file to install beside the server.
    QIcon icon;
    for (const int size : {16, 22, 32, 48, 64})
        icon.addPixmap(paintIcon(size));
    return icon;
}
