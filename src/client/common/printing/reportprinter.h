#pragma once

#include <QString>

#include <functional>

class QFont;
class QPageLayout;
class QPagedPaintDevice;
class QPainter;
class QTextDocument;
class QWidget;

// Puts rendered layouts on paper: preview with print and PDF export, or a
// PDF file directly. Pages are A4, upright unless the layout says
// <meta name="orientation" content="landscape">; text uses a font that has
// Chinese glyphs.
class ReportPrinter
{
public:
    // Modal; the preview offers printing and "保存为PDF" (suggesting `pdfName`, a path).
    static void preview(const QString &html, QWidget *parent, const QString &pdfName = QString());
    // Writes the whole file or nothing; false when it cannot.
    static bool writePdf(const QString &html, const QString &path);

    // Pages drawn by the caller (labels): the painter is active on the
    // device; the caller starts further pages with device.newPage().
    using PagePainter = std::function<void(QPagedPaintDevice &device, QPainter &painter)>;
    static void previewPages(const PagePainter &paint, const QPageLayout &layout, QWidget *parent,
                             const QString &pdfName = QString());
    static bool writePdfPages(const PagePainter &paint, const QPageLayout &layout, const QString &path);

    // The document as it is printed.
    static void setUp(QTextDocument &document, const QString &html);
    // An installed family with Chinese glyphs, empty when none is known.
    static QString chineseFontFamily();
    // The font of everything printed: that family, shaped so that a PDF's
    // text layer keeps every character (see printFont in the source).
    static QFont printFont();
};
