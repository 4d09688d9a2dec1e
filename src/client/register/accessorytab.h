#pragma once

#include <QWidget>

#include <functional>

#include "lifecycle.h"

class ClientDataSet;
class DataGrid;
class PrintMenu;
class QToolButton;
struct AccessoryItem;

// The card's tab "附属设备": the accessory items of the shown asset, added,
// changed and deleted one statement at a time.
class AccessoryTab : public QWidget
{
    Q_OBJECT

public:
    explicit AccessoryTab(QWidget *parent = nullptr);

    // An empty key closes the list; the buttons then do nothing.
    void showAsset(const QString &assetKey);
    // Items only shown, none added, changed or deleted.
    void setReadOnly(bool readOnly);
    ClientDataSet &items() const { return *m_items; }
    DataGrid *grid() const { return m_grid; }
    PrintMenu *printMenu() const { return m_printMenu; }

private:
    void reload(const QString &rowKey = {});
    // Runs `sql`, which names the item as shown (`shown`); when another
    // workstation changed or removed it meanwhile, says so and shows the
    // items as stored (the entry dialog keeps what was typed). False then.
    bool writeShown(const QString &sql, const lifecycle::LoadedRow &shown);
    lifecycle::LoadedRow shownItem() const;
    bool askItem(AccessoryItem &item, const std::function<bool(const AccessoryItem &)> &write);
    void addItem();
    void modifyItem();
    void deleteItem();

    QString m_assetKey;
    ClientDataSet *m_items;
    DataGrid *m_grid;
    QToolButton *m_new;
    QToolButton *m_modify;
    QToolButton *m_delete;
    QToolButton *m_print;
    QToolButton *m_help;
    PrintMenu *m_printMenu;
};
