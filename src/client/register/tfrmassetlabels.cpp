/*
 * Prints labels for a set of assets, either as a preview or as a PDF file. The constructor reads
 * the assets' rows once into m_assets. The stock box and the size spins choose the page, and the
 * radio buttons choose the symbol. Each print action first calls prepareLabels. For Code 128, that
 * may write asset numbers into empty barcodes and update m_assets. It then hands the labels that
 * can be encoded, the stock and the symbol kind to paintLabelSheets, on a page exactly the label
 * stock's size.
 */
#include "tfrmassetlabels.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageLayout>
#include <QPageSize>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "assetstates.h"
#include "clientdataset.h"
#include "help.h"
#include "lifecycle.h"
#include "prompt.h"
#include "reportprinter.h"
#include "sqlroutines.h"
#include "tfrmdatamodule.h"

namespace {

const QString HelpPage = QStringLiteral("固定资产\\zcdj\\资产标签.html");

QString typeNames(const QVariantMap &asset)
{
    QStringList names;
    // Joins the three type columns that are not blank, so values "A", "" and "C" give "A / C".
    for (const char *column : {"N_LB_ID", "N_ZL_ID", "N_XL_ID"}) {
        const QString name = asset.value(QString::fromLatin1(column)).toString().trimmed();
        if (!name.isEmpty())
            names.append(name);
    }
    return names.join(QStringLiteral(" / "));
}

QPageLayout pageOf(const LabelStock &stock)
{
    // The size as given, wide labels included: "landscape" would turn it.
    const QPageSize size(stock.page, QPageSize::Millimeter, stock.name, QPageSize::ExactMatch);
    // No margins, so the stock's whole area is available for the labels.
    return QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

} // namespace

TfrmAssetLabels::TfrmAssetLabels(const QStringList &assetKeys, QWidget *parent)
    : QDialog(parent),
      ComboBoxStock(new QComboBox(this)),
      SpinWidth(new QDoubleSpinBox(this)),
      SpinHeight(new QDoubleSpinBox(this)),
      RadioCode128(new QRadioButton(QStringLiteral("条形码（Code 128）"), this)),
      RadioQr(new QRadioButton(QStringLiteral("二维码（资产编号）"), this)),
      LabelCount(new QLabel(this)),
      BtnPreview(new QPushButton(QStringLiteral("打印预览"), this)),
      BtnPdf(new QPushButton(QStringLiteral("保存为PDF"), this)),
      BtnHelp(new QPushButton(QStringLiteral("帮助"), this)),
      BtnClose(new QPushButton(QStringLiteral("关闭"), this))
{
    setWindowTitle(QStringLiteral("打印资产标签"));
    // Presets come first, so any index below presets().size() is a preset and the last item is the
    // custom size.
    for (const LabelStock &stock : LabelStock::presets())
        ComboBoxStock->addItem(stock.name);
    ComboBoxStock->addItem(QStringLiteral("自定义尺寸"));
    for (QDoubleSpinBox *spin : {SpinWidth, SpinHeight}) {
        // Both spins accept 20 to 200 mm in tenths.
        spin->setRange(20, 200);
        spin->setDecimals(1);
        spin->setSuffix(QStringLiteral(" mm"));
    }
    SpinWidth->setValue(m_customSize.width());
    SpinHeight->setValue(m_customSize.height());
    RadioCode128->setChecked(true);

    auto *form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("标签纸："), this), 0, 0, Qt::AlignRight);
    form->addWidget(ComboBoxStock, 0, 1, 1, 3);
    form->addWidget(new QLabel(QStringLiteral("宽："), this), 1, 0, Qt::AlignRight);
    form->addWidget(SpinWidth, 1, 1);
    form->addWidget(new QLabel(QStringLiteral("高："), this), 1, 2, Qt::AlignRight);
    form->addWidget(SpinHeight, 1, 3);
    form->addWidget(new QLabel(QStringLiteral("码制："), this), 2, 0, Qt::AlignRight);
    form->addWidget(RadioCode128, 2, 1, 1, 3);
    form->addWidget(RadioQr, 3, 1, 1, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *button : {BtnPreview, BtnPdf, BtnHelp, BtnClose}) {
        // No auto-default button, so Enter in a spin box does not start a preview.
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(LabelCount);
    layout->addLayout(buttons);

    connect(ComboBoxStock, &QComboBox::currentIndexChanged, this, &TfrmAssetLabels::stockChosen);
    connect(BtnPreview, &QPushButton::clicked, this, &TfrmAssetLabels::preview);
    connect(BtnPdf, &QPushButton::clicked, this, &TfrmAssetLabels::savePdf);
    connect(BtnHelp, &QPushButton::clicked, this, [this] { ShowHelpFile(HelpPage, this); });
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::accept);
    // The items were added before the connect, so stockChosen never saw the first selection. This
    // call sets the spins and their enabled state for item 0.
    stockChosen(0);
    load(assetKeys);
}

void TfrmAssetLabels::load(const QStringList &assetKeys)
{
    QStringList quoted;
    for (const QString &key : assetKeys)
        quoted.append(u'\'' + sqlEscape(key) + u'\'');
    m_assets.clear();
    // With no keys no query runs, and the count shows 0.
    if (!quoted.isEmpty()) {
        ClientDataSet &query = dataModule().ADOQryComm;
        OpenSql(query, QStringLiteral("select * from T_ENTERPRISE where N_ID in (") + quoted.join(u',')
                           + QStringLiteral(") order by N_M_ID"));
        for (query.first(); !query.eof(); query.next())
            m_assets.append(query.rowMap());
    }
    LabelCount->setText(QStringLiteral("共 %1 项资产").arg(m_assets.size()));
}

void TfrmAssetLabels::stockChosen(int index)
{
    const QList<LabelStock> presets = LabelStock::presets();
    // Any index past the presets is the custom item.
    const bool custom = index >= presets.size();
    // Greyed, the boxes show the chosen stock's label; the size typed for
    // 自定义尺寸 comes back when it is chosen again.
    if (SpinWidth->isEnabled() && !custom)
        m_customSize = QSizeF(SpinWidth->value(), SpinHeight->value());
    const QSizeF shown = custom ? m_customSize : presets.value(index).label;
    SpinWidth->setValue(shown.width());
    SpinHeight->setValue(shown.height());
    SpinWidth->setEnabled(custom);
    SpinHeight->setEnabled(custom);
}

LabelStock TfrmAssetLabels::stock() const
{
    const QList<LabelStock> presets = LabelStock::presets();
    const int index = ComboBoxStock->currentIndex();
    // An index of -1 or the custom item both fall back to the typed size.
    if (index >= 0 && index < presets.size())
        return presets[index];
    return LabelStock::custom(SpinWidth->value(), SpinHeight->value());
}

BarcodeSymbol::Kind TfrmAssetLabels::kind() const
{
    return RadioQr->isChecked() ? BarcodeSymbol::Kind::QrCode : BarcodeSymbol::Kind::Code128;
}

bool TfrmAssetLabels::offerNumbersAsBarcodes()
{
    // A disposed or deleted asset's card is history: nothing is written into it.
    const QStringList closed = {assetstate::Disposed, assetstate::Deleted};
    QList<int> missing;
    for (int i = 0; i < m_assets.size(); ++i) {
        // Only assets with a blank barcode whose state is neither disposed nor deleted are
        // counted.
        if (m_assets[i].value(QStringLiteral("N_TX_NUM")).toString().trimmed().isEmpty()
            && !closed.contains(m_assets[i].value(QStringLiteral("N_STATE")).toString()))
            missing.append(i);
    }
    if (missing.isEmpty())
        return true;
    // On No nothing is written. prepareLabels goes on building labels either way.
    if (!askYesNo(this, QStringLiteral("有 %1 项资产没有条形码，是否以各自的资产编号作为条形码并保存？").arg(missing.size())))
        return false;
    ClientDataSet &comm = dataModule().ADOQryComm;
    for (int i : std::as_const(missing)) {
        QVariantMap &asset = m_assets[i];
        const QString key = sqlEscape(asset.value(QStringLiteral("N_ID")).toString());
        // Only while it still has none: another workstation may have given one.
        ExecSql(comm, QStringLiteral("update T_ENTERPRISE set N_TX_NUM = N_M_ID, ") + lifecycle::versionStep()
                          + QStringLiteral(" where N_ID = '") + key
                          + QStringLiteral("' and (N_TX_NUM is null or N_TX_NUM = '') and (N_STATE is null or N_STATE not in (")
                          + sqlQuoted(assetstate::Disposed) + u',' + sqlQuoted(assetstate::Deleted) + QStringLiteral("))"));
        // Reads the barcode back, so the label uses whatever the row now holds, whether that is
        // this number or one given elsewhere.
        OpenSql(comm, QStringLiteral("select N_TX_NUM from T_ENTERPRISE where N_ID = '") + key + u'\'');
        asset.insert(QStringLiteral("N_TX_NUM"), comm.text(QStringLiteral("N_TX_NUM")));
        // Set once an update has been sent for any asset, whether or not it changed a row.
        m_saved = true;
    }
    return true;
}

QList<AssetLabel> TfrmAssetLabels::prepareLabels()
{
    // Only Code 128 labels use the barcode; QR codes encode the number.
    if (kind() == BarcodeSymbol::Kind::Code128)
        offerNumbersAsBarcodes();
    QList<AssetLabel> labels;
    QStringList left;
    for (const QVariantMap &asset : std::as_const(m_assets)) {
        const AssetLabel label{asset.value(QStringLiteral("N_M_ID")).toString(),
                               asset.value(QStringLiteral("N_TX_NUM")).toString().trimmed(), typeNames(asset),
                               asset.value(QStringLiteral("N_BUMEN")).toString(),
                               asset.value(QStringLiteral("N_BAOGUANYUN")).toString()};
        // An asset whose data cannot be encoded for the chosen symbol gets no label. Its number is
        // collected and reported together with the others in one message.
        if (BarcodeSymbol::encode(kind(), label.symbolData(kind())).isValid())
            labels.append(label);
        else
            left.append(label.number);
    }
    if (!left.isEmpty())
        inform(this, QStringLiteral("以下资产没有可用的条形码，未打印标签：") + left.join(QStringLiteral("、")));
    return labels;
}

void TfrmAssetLabels::preview()
{
    const QList<AssetLabel> labels = prepareLabels();
    if (labels.isEmpty())
        return;
    const LabelStock chosen = stock();
    const BarcodeSymbol::Kind symbol = kind();
    // The painting callback copies the labels, stock and symbol kind it draws.
    ReportPrinter::previewPages([labels, chosen, symbol](QPagedPaintDevice &device, QPainter &painter) {
        paintLabelSheets(device, painter, labels, chosen, symbol);
    }, pageOf(chosen), this, QStringLiteral("资产标签.pdf"));
}

void TfrmAssetLabels::savePdf()
{
    const QList<AssetLabel> labels = prepareLabels();
    if (labels.isEmpty())
        return;
    QString path = prompt().saveFileName(this, QStringLiteral("保存为PDF"), QStringLiteral("资产标签.pdf"),
                                         QStringLiteral("PDF 文件 (*.pdf)"));
    if (path.isEmpty())
        return;
    // A name without an extension gets ".pdf", so "labels" is saved as "labels.pdf".
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".pdf");
    const LabelStock chosen = stock();
    const BarcodeSymbol::Kind symbol = kind();
    const bool written = ReportPrinter::writePdfPages([&](QPagedPaintDevice &device, QPainter &painter) {
        paintLabelSheets(device, painter, labels, chosen, symbol);
    }, pageOf(chosen), path);
    if (!written)
        inform(this, QStringLiteral("保存PDF文件失败!"));
}
