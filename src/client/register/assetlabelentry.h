#pragma once

#include <QStringList>

#include <functional>

class DataGrid;
class QToolButton;
class QWidget;

// Where asset labels are printed from: a "打印标签" button on a list
// screen's toolbar and a menu entry on the card.

// Puts "打印标签" on the toolbar of `before`, just before it; a click
// prints the assets `keys` names (N_ID), or says to choose some.
void addAssetLabelButton(QToolButton *before, std::function<QStringList()> keys);
// The label dialog for the assets; true when it saved a barcode.
bool printAssetLabels(const QStringList &keys, QWidget *parent);
// N_ID of the grid's selected rows (or of its current row).
QStringList selectedAssetKeys(const DataGrid &grid);
