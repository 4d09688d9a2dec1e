#include "reportprinter.h"

#include <QAction>
#include <QBuffer>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QTextDocument>
#include <QToolBar>

#include "pdftextlayer.h"
#include "prompt.h"

namespace {

// A4, turned when the layout asks for it (<meta name="orientation" content="landscape">).
QPageLayout a4Layout(const QString &html)
{
    const bool landscape = html.contains(QStringLiteral("<meta name=\"orientation\" content=\"landscape\">"));
    return QPageLayout(QPageSize(QPageSize::A4), landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

// Asks for a file name and writes it with `write`; tells when that failed.
void savePdfFrom(QWidget *dialog, const QString &suggested, const std::function<bool(const QString &)> &write)
{
    QString path = prompt().saveFileName(dialog, QStringLiteral("保存为PDF"), suggested,
                                         QStringLiteral("PDF 文件 (*.pdf)"));
    if (path.isEmpty())
        return;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".pdf");
    if (!write(path))
        inform(dialog, QStringLiteral("保存PDF文件失败!"));
}

// The preview dialog with its "保存为PDF" action.
void runPreview(QPrinter &printer, QWidget *parent, const std::function<void(QPrinter *)> &paint,
                const QString &pdfName, const std::function<bool(const QString &)> &writePdf)
{
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("打印预览"));
    // A page as wide as the window reads at once; a whole page is too small.
    if (auto *fitWidth = dialog.findChild<QAction *>(QStringLiteral("fitWidthAction")))
        fitWidth->trigger();
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, paint);
    if (auto *toolBar = dialog.findChild<QToolBar *>()) {
        toolBar->addSeparator();
        QAction *savePdf = toolBar->addAction(QStringLiteral("保存为PDF"));
        savePdf->setObjectName(QStringLiteral("actionSavePdf"));
        QObject::connect(savePdf, &QAction::triggered, &dialog,
                         [&dialog, pdfName, writePdf] { savePdfFrom(&dialog, pdfName, writePdf); });
    }
    dialog.exec();
}

// Writes the whole file or nothing.
bool writePdfWith(const QString &path, const QPageLayout &layout, const std::function<void(QPdfWriter &)> &paint)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray pdf;
    {
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setPageLayout(layout);
        writer.setCreator(QStringLiteral("assetclient"));
        paint(writer);
    } // the writer finishes the file when it goes
    static const pdftextlayer::Ideographs ideographs = pdftextlayer::radicalIdeographs(ReportPrinter::printFont());
    pdftextlayer::repair(pdf, ideographs);
    if (pdf.isEmpty() || file.write(pdf) != pdf.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace

QString ReportPrinter::chineseFontFamily()
{
    static const QString family = [] {
        const QStringList installed = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
        // Serif first: printed forms are usually set in a Song face.
        for (const QString &wanted : {QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC"),
                                      QStringLiteral("SimSun"), QStringLiteral("宋体"),
                                      QStringLiteral("Microsoft YaHei"), QStringLiteral("WenQuanYi Micro Hei")}) {
            if (installed.contains(wanted, Qt::CaseInsensitive))
                return wanted;
        }
        return installed.isEmpty() ? QString() : installed.first();
    }();
    return family;
}

QFont ReportPrinter::printFont()
{
    QFont font;
    const QString family = chineseFontFamily();
    if (!family.isEmpty())
        font.setFamilies({family});
    // Shaped as Latin script, the CJK faces swap digits that follow letters
    // ("ZCXX2026") for glyphs their character map does not reach. The PDF
    // writer maps glyphs back to text through that map, so those digits
    // would vanish from the text layer. Plain Latin and Han need no shaping.
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

void ReportPrinter::setUp(QTextDocument &document, const QString &html)
{
    QFont font = printFont();
    font.setPointSize(10);
    document.setDefaultFont(font);
    document.setHtml(html);
}

void ReportPrinter::preview(const QString &html, QWidget *parent, const QString &pdfName)
{
    QTextDocument document;
    setUp(document, html);

    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(a4Layout(html));
    runPreview(printer, parent, [&document](QPrinter *target) { document.print(target); }, pdfName,
               [html](const QString &path) { return ReportPrinter::writePdf(html, path); });
}

bool ReportPrinter::writePdf(const QString &html, const QString &path)
{
    return writePdfWith(path, a4Layout(html), [&html](QPdfWriter &writer) {
        QTextDocument document;
        setUp(document, html);
        document.print(&writer);
    });
}

void ReportPrinter::previewPages(const PagePainter &paint, const QPageLayout &layout, QWidget *parent,
                                 const QString &pdfName)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(layout);
    runPreview(printer, parent, [&paint](QPrinter *target) {
        QPainter painter(target);
        paint(*target, painter);
    }, pdfName, [paint, layout](const QString &path) { return ReportPrinter::writePdfPages(paint, layout, path); });
}

bool ReportPrinter::writePdfPages(const PagePainter &paint, const QPageLayout &layout, const QString &path)
{
    return writePdfWith(path, layout, [&paint](QPdfWriter &writer) {
        writer.setResolution(600);
        QPainter painter(&writer);
        paint(writer, painter);
    });
}
