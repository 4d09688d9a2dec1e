#pragma once

#include <QDialog>

#include "assetlabel.h"

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QRadioButton;

// 打印资产标签: labels of the chosen assets on a label stock, with a
// Code 128 barcode of the asset's barcode or a QR code of its number.
// An asset without a barcode is offered its number as barcode first.
class TfrmAssetLabels : public QDialog
{
    Q_OBJECT

public:
    // The assets by key (N_ID), read afresh from the register.
    explicit TfrmAssetLabels(const QStringList &assetKeys, QWidget *parent = nullptr);

    QComboBox *ComboBoxStock;
    QDoubleSpinBox *SpinWidth;  // custom size, mm
    QDoubleSpinBox *SpinHeight;
    QRadioButton *RadioCode128;
    QRadioButton *RadioQr;
    QLabel *LabelCount;
    QPushButton *BtnPreview;
    QPushButton *BtnPdf;
    QPushButton *BtnHelp;
    QPushButton *BtnClose;

    LabelStock stock() const;
    BarcodeSymbol::Kind kind() const;
    // The labels to print; for Code 128 first asks about assets without a
    // barcode (and saves the numbers as barcodes on Yes). Leaves out, and
    // names, the assets that cannot be labelled.
    QList<AssetLabel> prepareLabels();
    // True once a barcode was written to the register.
    bool barcodesSaved() const { return m_saved; }

    void preview();
    void savePdf();

private:
    void load(const QStringList &assetKeys);
    bool offerNumbersAsBarcodes();
    void stockChosen(int index);

    QList<QVariantMap> m_assets;
    bool m_saved = false;
    QSizeF m_customSize{60, 40}; // mm
};
