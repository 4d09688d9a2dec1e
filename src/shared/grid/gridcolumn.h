#pragma once

#include <QString>
#include <Qt>

// One declared column of a DataGrid: which field, how it looks, what its
// footer shows. Declared as a braced list, e.g.
//   { "F_PRICE", u"价格"_s, 80, true, u"0.00"_s, GridFooter::Sum }
// or with the helpers: GridColumn{ "F_MEMO", u"备注"_s }.hidden().
struct GridColumn
{
    enum class Footer { None, Count, Sum, Text };

    QString field = {};
    QString caption = {};
    int width = 100;
    bool visible = true;
    // "" shows the raw value; "0", "0.00", "#,##0.00" for numbers;
    // "YYYY-MM-DD", "YYYY-MM-DD HH:NN:SS" for dates.
    QString format = {};
    Footer footer = Footer::None;
    QString footerText = {};
    // Empty: numbers right, booleans centred, everything else left.
    Qt::Alignment alignment = {};
    bool editable = false;

    GridColumn hidden() const { GridColumn c = *this; c.visible = false; return c; }
    GridColumn withFormat(const QString &f) const { GridColumn c = *this; c.format = f; return c; }
    GridColumn withFooter(Footer kind, const QString &text = {}) const
    {
        GridColumn c = *this;
        c.footer = kind;
        c.footerText = text;
        return c;
    }
    GridColumn withAlignment(Qt::Alignment a) const { GridColumn c = *this; c.alignment = a; return c; }
    GridColumn asEditable() const { GridColumn c = *this; c.editable = true; return c; }
};

using GridFooter = GridColumn::Footer;
