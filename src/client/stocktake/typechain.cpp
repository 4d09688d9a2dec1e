/*
 * Keeps three editable combo boxes linked as a chain over T_ZC_TYPE. Each box lists the
 * N_TYPE_CODE of the rows whose N_TYPE_F_ID is the key of the item chosen in the box above. The
 * keys are held in lists whose positions match the box rows. While m_loading is set, changes made
 * by the code itself neither refill lower levels nor emit changed. fill, setTexts and clear save
 * the flag and restore it, so they can run inside one another.
 */
#include "typechain.h"

#include <QComboBox>

#include <utility>

#include "clientdataset.h"
#include "sqlroutines.h"
#include "tfrmdatamodule.h"

namespace {

// The position of the item the box's text names, or -1: typed text that
// matches no item chooses nothing.
int chosenIndex(const QComboBox *box)
{
    // The text is not trimmed here, so typed text with extra spaces chooses nothing and leaves the
    // level below empty.
    return box->findText(box->currentText(), Qt::MatchExactly);
}

} // namespace

TypeChain::TypeChain(QComboBox *top, QComboBox *second, QComboBox *third, QObject *parent)
    : QObject(parent), m_top(top), m_second(second), m_third(third)
{
    for (QComboBox *box : {m_top, m_second, m_third}) {
        // NoInsert keeps typed text from becoming an item, which would shift the rows out of step
        // with m_topKeys and m_secondKeys.
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
    }
    connect(m_top, &QComboBox::currentTextChanged, this, &TypeChain::topChanged);
    connect(m_second, &QComboBox::currentTextChanged, this, &TypeChain::secondChanged);
    // The third level has no level below it, so it only reports the change.
    connect(m_third, &QComboBox::currentTextChanged, this, [this] {
        if (!m_loading)
            emit changed();
    });
}

// Runs the query on the module's shared ADOQryComm, which reopens its rows. With no parent key it
// stops after clearing, so the level stays empty and no query runs. A null keys list is used for
// the third level, whose keys are never needed.
void TypeChain::refill(QComboBox *box, QStringList *keys, const QString &parentKey)
{
    box->clear();
    if (keys)
        keys->clear();
    if (parentKey.isEmpty())
        return;
    ClientDataSet &query = dataModule().ADOQryComm;
    OpenSql(query, QStringLiteral("select * from T_ZC_TYPE where N_TYPE_F_ID = '") + sqlEscape(parentKey) + u'\'');
    for (query.first(); !query.eof(); query.next()) {
        box->addItem(query.text(QStringLiteral("N_TYPE_CODE")));
        if (keys)
            keys->append(query.text(QStringLiteral("N_TYPE_Z_ID")));
    }
    // Adding the first item to an empty combo makes it current. Without these two lines the first
    // child would show as chosen.
    box->setCurrentIndex(-1);
    box->setEditText(QString());
}

void TypeChain::fill()
{
    const bool wasLoading = std::exchange(m_loading, true);
    // The top level lists the rows whose parent key is "0". The lower levels start empty because
    // nothing is chosen above them.
    refill(m_top, &m_topKeys, QStringLiteral("0"));
    refill(m_second, &m_secondKeys, {});
    refill(m_third, nullptr, {});
    m_loading = wasLoading;
}

void TypeChain::topChanged()
{
    if (m_loading)
        return;
    // The flag keeps refill's clear from running secondChanged on the way down.
    m_loading = true;
    const int index = chosenIndex(m_top);
    // Choosing row 2 of the top box uses m_topKeys[2] as the parent key. value() gives an empty
    // key for a missing position, which leaves the level empty.
    refill(m_second, &m_secondKeys, index >= 0 ? m_topKeys.value(index) : QString());
    refill(m_third, nullptr, {});
    m_loading = false;
    emit changed();
}

void TypeChain::secondChanged()
{
    if (m_loading)
        return;
    m_loading = true;
    const int index = chosenIndex(m_second);
    refill(m_third, nullptr, index >= 0 ? m_secondKeys.value(index) : QString());
    m_loading = false;
    emit changed();
}

void TypeChain::setTexts(const QString &top, const QString &second, const QString &third)
{
    // The lower lists follow the stored texts, so a later change offers
    // the right children.
    const bool wasLoading = std::exchange(m_loading, true);
    // Setting the index to -1 when the text is absent, and then the edit text, shows a stored name
    // even when it is no longer an item. That level then chooses nothing, and the level below
    // stays empty.
    m_top->setCurrentIndex(m_top->findText(top, Qt::MatchExactly));
    m_top->setEditText(top);
    const int topIndex = chosenIndex(m_top);
    refill(m_second, &m_secondKeys, topIndex >= 0 ? m_topKeys.value(topIndex) : QString());
    m_second->setCurrentIndex(m_second->findText(second, Qt::MatchExactly));
    m_second->setEditText(second);
    const int secondIndex = chosenIndex(m_second);
    refill(m_third, nullptr, secondIndex >= 0 ? m_secondKeys.value(secondIndex) : QString());
    m_third->setCurrentIndex(m_third->findText(third, Qt::MatchExactly));
    m_third->setEditText(third);
    m_loading = wasLoading;
}

void TypeChain::clear()
{
    const bool wasLoading = std::exchange(m_loading, true);
    // The top level keeps its items and only shows nothing. The lower levels lose theirs, since
    // nothing above them is chosen.
    m_top->setCurrentIndex(-1);
    m_top->setEditText(QString());
    refill(m_second, &m_secondKeys, {});
    refill(m_third, nullptr, {});
    m_loading = wasLoading;
}

QString TypeChain::topText() const
{
    // Typed text is returned trimmed even when it names no item.
    return m_top->currentText().trimmed();
}

QString TypeChain::secondText() const
{
    return m_second->currentText().trimmed();
}

QString TypeChain::thirdText() const
{
    return m_third->currentText().trimmed();
}
