/*
 * The asset card's depreciation tab. It shows the schedule stored in T_ZC_ZHEJIOU beside the
 * method, salvage, life and used fields, along with what the monthly runs posted. showAsset loads
 * a card's AssetFigures into m_figures, and every other method reads that member; an empty key
 * means no asset is shown. The method combo drives applyMethod, which relabels the fields. "保存"
 * runs rebuild, which computes rows with buildSchedule and replaces the stored schedule in one
 * transaction, guarded by the card's version. "刷新" rereads the stored rows.
 */
#include "depreciationtab.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>

#include "amount.h"
#include "amountedit.h"
#include "clientdataset.h"
#include "datagrid.h"
#include "depreciation.h"
#include "depreciationtaken.h"
#include "docnumber.h"
#include "environment.h"
#include "lifecycle.h"
#include "loginvalues.h"
#include "prompt.h"
#include "remoteerror.h"
#include "sqlroutines.h"
#include "tfrmdatamodule.h"
#include "transaction.h"

namespace {

// isWorkload compares the combo's text with this, so it must equal the units-of-work name in
// depreciation.cpp's table.
const QString WorkloadMethod = QStringLiteral("工作量法");

// Shortest decimal text, up to 15 significant digits, nothing rounded away.
QString amountText(double value)
{
    // Example: 1000/3 is written as 333.333333333333.
    return QString::number(value, 'g', 15);
}

// applyMethod replaces the caption of columns[0], so N_ZJ_DANWEI has to stay first. F_ZJ_POSTED is
// filled per row by showPostedBeside.
QList<GridColumn> scheduleColumns(const QString &periodCaption)
{
    return {
        // Periods are stored as text; the format sorts them as numbers.
        {QStringLiteral("N_ZJ_DANWEI"), periodCaption, 60, true, QStringLiteral("0")},
        {QStringLiteral("F_ZJ_MONEY"), QStringLiteral("折旧额"), 110, true, QStringLiteral("0.00")},
        {QStringLiteral("F_ZJ_A_MONEY"), QStringLiteral("累计折旧额"), 110, true, QStringLiteral("0.00")},
        {QStringLiteral("F_ZJ_Y_MONEY"), QStringLiteral("结余"), 110, true, QStringLiteral("0.00")},
        // What the monthly runs posted in the year, beside its schedule figure.
        {QStringLiteral("F_ZJ_POSTED"), QStringLiteral("已计提"), 110, true, QStringLiteral("0.00")},
        GridColumn{QStringLiteral("N_ZJ_ID"), QStringLiteral("N_ZJ_ID")}.hidden(),
        GridColumn{QStringLiteral("N_ZJ_TYPE"), QStringLiteral("N_ZJ_TYPE")}.hidden(),
        GridColumn{QStringLiteral("N_ZC_ID_FK"), QStringLiteral("N_ZC_ID_FK")}.hidden(),
    };
}

} // namespace

DepreciationTab::DepreciationTab(QWidget *parent)
    : QWidget(parent),
      m_schedule(new ClientDataSet(&dataModule().SocketConnection1, loginValues().CurProvider, this)),
      m_grid(new DataGrid(this)),
      m_method(new QComboBox(this)),
      m_salvage(new AmountEdit(QStringLiteral("预净残值"), this)),
      m_lifeLabel(new QLabel(this)),
      m_life(new QLineEdit(this)),
      m_usedLabel(new QLabel(this)),
      m_used(new QLineEdit(this)),
      m_yearAmount(new QLineEdit(this)),
      m_postedMonths(new QLineEdit(this)),
      m_postedAccumulated(new QLineEdit(this)),
      m_netValue(new QLineEdit(this)),
      m_save(new QPushButton(QStringLiteral("保存"), this)),
      m_refresh(new QPushButton(QStringLiteral("刷新"), this))
{
    m_grid->setObjectName(QStringLiteral("DBGridZheJiu"));
    m_method->setObjectName(QStringLiteral("ComboBoxZJType"));
    m_salvage->setObjectName(QStringLiteral("EditJCHAN"));
    m_lifeLabel->setObjectName(QStringLiteral("LabelSYYear"));
    m_life->setObjectName(QStringLiteral("EditSYYear"));
    m_usedLabel->setObjectName(QStringLiteral("LabelSYMonth"));
    m_used->setObjectName(QStringLiteral("EditSYMonth"));
    m_yearAmount->setObjectName(QStringLiteral("EditZJE"));
    m_save->setObjectName(QStringLiteral("BtnSave"));
    m_refresh->setObjectName(QStringLiteral("BtnRefresh"));

    // Combo indexes follow depreciationMethodNames, so index 0 is the no-depreciation entry.
    for (const std::string &name : depreciationMethodNames())
        m_method->addItem(QString::fromStdString(name));
    // Digits only. The empty text is also accepted, and rebuild handles it.
    const QRegularExpression digits(QStringLiteral("[0-9]*"));
    m_life->setValidator(new QRegularExpressionValidator(digits, m_life));
    m_used->setValidator(new QRegularExpressionValidator(digits, m_used));
    // The year's amount is shown, not typed; openSchedule fills it from the stored rows.
    m_yearAmount->setReadOnly(true);
    m_postedMonths->setObjectName(QStringLiteral("EditPostedMonths"));
    m_postedAccumulated->setObjectName(QStringLiteral("EditPostedAccumulated"));
    m_netValue->setObjectName(QStringLiteral("EditNetValue"));
    for (QLineEdit *posted : {m_postedMonths, m_postedAccumulated, m_netValue})
        posted->setReadOnly(true);

    // The first caption is 年数 until applyMethod sets it for the method.
    m_grid->setColumns(scheduleColumns(QStringLiteral("年数")));
    m_grid->setDataSet(m_schedule);

    auto *fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("折旧方式："), this), 0, 0);
    fields->addWidget(m_method, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("预净残值："), this), 1, 0);
    fields->addWidget(m_salvage, 1, 1);
    fields->addWidget(m_lifeLabel, 2, 0);
    fields->addWidget(m_life, 2, 1);
    fields->addWidget(m_usedLabel, 3, 0);
    fields->addWidget(m_used, 3, 1);
    fields->addWidget(new QLabel(QStringLiteral("折 旧 额："), this), 4, 0);
    fields->addWidget(m_yearAmount, 4, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_save);
    buttons->addWidget(m_refresh);
    buttons->addStretch();
    fields->addLayout(buttons, 5, 0, 1, 2);
    fields->addWidget(new QLabel(QStringLiteral("已提月数："), this), 6, 0);
    fields->addWidget(m_postedMonths, 6, 1);
    fields->addWidget(new QLabel(QStringLiteral("累计折旧："), this), 7, 0);
    fields->addWidget(m_postedAccumulated, 7, 1);
    fields->addWidget(new QLabel(QStringLiteral("账面净值："), this), 8, 0);
    fields->addWidget(m_netValue, 8, 1);

    // Fields beside the schedule, not above it: the rows get the height.
    fields->setRowStretch(9, 1);
    m_grid->setMinimumRows(ScheduleRows);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(m_grid, 1);

    // showAsset, clear and rebuild block this signal while they set the combo, then call
    // applyMethod themselves once the other fields hold their values.
    connect(m_method, &QComboBox::currentIndexChanged, this, &DepreciationTab::applyMethod);
    connect(m_save, &QPushButton::clicked, this, &DepreciationTab::rebuild);
    connect(m_refresh, &QPushButton::clicked, this, &DepreciationTab::refresh);
    // Starts with no asset: empty fields, no schedule, and the posted fields cleared.
    clear();
}

bool DepreciationTab::isWorkload() const
{
    // Compares by text, so it does not depend on the combo's order.
    return m_method->currentText() == WorkloadMethod;
}

int DepreciationTab::yearsInUse() const
{
    // A card without a valid start date counts as 0 years in use.
    if (!m_figures.start.isValid())
        return 0;
    // Counts whole 365-day years, ignoring leap days: 800 days gives 2. A start date up to 364
    // days ahead gives 0; one 400 days ahead gives -1.
    return int(m_figures.start.daysTo(environment::today()) / 365);
}

void DepreciationTab::showAsset(const AssetFigures &figures)
{
    // Set first, because openSchedule, showPosted and applyMethod all read m_figures.
    m_figures = figures;
    {
        const QSignalBlocker loading(m_method);
        // A method text not in the list falls back to index 0.
        const int index = m_method->findText(figures.method);
        m_method->setCurrentIndex(index < 0 ? 0 : index);
    }
    m_salvage->setText(figures.salvage);
    m_life->setText(figures.life);
    m_used->setText(figures.used);
    if (figures.key.isEmpty()) {
        m_schedule->close();
        m_yearAmount->clear();
    } else {
        openSchedule();
    }
    showPosted();
    // Called last: for any method but units of work it overwrites m_used with the years in use
    // computed from the start date.
    applyMethod();
}

// The months the monthly runs posted for the asset, the last one's
// accumulated depreciation and net book value (the price before any).
void DepreciationTab::showPosted()
{
    if (m_figures.key.isEmpty()) {
        for (QLineEdit *posted : {m_postedMonths, m_postedAccumulated, m_netValue})
            posted->clear();
        return;
    }
    // A local dataset on each call, so the schedule shown in m_schedule is left as it is.
    ClientDataSet posted(&dataModule().SocketConnection1, loginValues().CurProvider);
    // Ordered latest period first, so the values read below come from the last posted month.
    OpenSql(posted, QStringLiteral("select F_ZJ_A_MONEY, F_ZJ_Y_MONEY from T_ZC_ZJ_MONTH where N_ZC_ID = ")
                        + sqlQuoted(m_figures.key) + QStringLiteral(" order by N_PERIOD desc"));
    // One row per posted month, so the row count is the number of months posted.
    m_postedMonths->setText(QString::number(posted.recordCount()));
    // With nothing posted, accumulated depreciation shows 0 and the net value shows the price.
    m_postedAccumulated->setText(amount::displayText(posted.isEmpty() ? QVariant(0.0) : posted.value(QStringLiteral("F_ZJ_A_MONEY"))));
    m_netValue->setText(amount::displayText(posted.isEmpty() ? QVariant(m_figures.price)
                                                             : posted.value(QStringLiteral("F_ZJ_Y_MONEY"))));
}

void DepreciationTab::setReadOnly(bool readOnly)
{
    // Only saving is blocked; "刷新" still rereads the stored schedule.
    m_save->setEnabled(!readOnly);
}

void DepreciationTab::clear()
{
    // Reset before showPosted and applyMethod, which read m_figures, so the empty key clears the
    // posted fields.
    m_figures = AssetFigures();
    {
        const QSignalBlocker loading(m_method);
        m_method->setCurrentIndex(0);
    }
    m_salvage->clear();
    m_life->clear();
    m_schedule->close();
    m_yearAmount->clear();
    showPosted();
    applyMethod();
    // Cleared after applyMethod, which has written 0 years there, so the field ends up empty.
    m_used->clear();
}

// Labels, the first title and the used field follow the method; the years
// used are not the user's to type, the work done is: the card's stored
// work done when it is kept by this method, else left for the user.
void DepreciationTab::applyMethod()
{
    const bool workload = isWorkload();
    QList<GridColumn> columns = m_grid->columns();
    // columns[0] is N_ZJ_DANWEI: an ordinal for units of work, a year otherwise.
    columns[0].caption = workload ? QStringLiteral("序数") : QStringLiteral("年数");
    m_grid->setColumns(columns);
    m_lifeLabel->setText(workload ? QStringLiteral("工作量：") : QStringLiteral("使用年限："));
    m_usedLabel->setText(workload ? QStringLiteral("已工作量：") : QStringLiteral("已用年数："));
    m_used->setReadOnly(!workload);
    // A default palette. Only the read-only years field gets the tooltip base colour, which marks
    // it as not typed.
    QPalette palette;
    if (!workload)
        palette.setColor(QPalette::Base, palette.color(QPalette::ToolTipBase));
    m_used->setPalette(palette);
    // The stored used value is shown only when the card was stored with units of work; rebuild
    // writes the used text into I_SY_MONTH whatever the method.
    if (workload)
        m_used->setText(m_figures.method == WorkloadMethod ? m_figures.used : QString());
    else
        m_used->setText(QString::number(yearsInUse()));
}

void DepreciationTab::openSchedule()
{
    // Escaped once and used in both the subquery and the outer filter.
    const QString key = sqlEscape(m_figures.key);
    m_schedule->setProviderName(loginValues().CurProvider);
    // The scalar subquery picks the row whose N_ZJ_DANWEI equals the years in use as text and
    // repeats its amount on every row as F_ZJ_MONEY_hw. Example: 2 years in use reads row '2'.
    OpenSql(*m_schedule, QStringLiteral("select (select F_ZJ_MONEY from T_ZC_ZHEJIOU where N_ZJ_DANWEI = '")
                             + QString::number(yearsInUse()) + QStringLiteral("' ")
                             + QStringLiteral(" and N_ZC_ID_FK = '") + key + QStringLiteral("') ")
                             + QStringLiteral(" as F_ZJ_MONEY_hw ,T_ZC_ZHEJIOU.* ")
                             + QStringLiteral(" from T_ZC_ZHEJIOU where N_ZC_ID_FK = '") + key + QStringLiteral("' "));
    // Called after the open, since it writes into the rows just loaded.
    showPostedBeside();
    // No row for this year is no figure, not 0.00.
    const QVariant yearAmount = m_schedule->value(QStringLiteral("F_ZJ_MONEY_hw"));
    m_yearAmount->setText(yearAmount.isNull() ? QString() : amount::displayText(yearAmount));
}

// After a change of price or method the schedule is built anew while the
// months already posted keep their figures: the card shows both.
void DepreciationTab::showPostedBeside()
{
    if (m_figures.key.isEmpty() || m_schedule->isEmpty())
        return;
    ClientDataSet posted(&dataModule().SocketConnection1, loginValues().CurProvider);
    const QMap<int, double> byYear = postedByScheduleYear(posted, m_figures.key, m_figures.start);
    // The loop below moves the current row, so it is saved here and restored afterwards.
    const int current = m_schedule->currentRow();
    for (int row = 0; row < m_schedule->recordCount(); ++row) {
        m_schedule->setCurrentRow(row);
        // The period is stored as text; it is trimmed and read as a year number to look up the
        // map.
        const int year = m_schedule->text(QStringLiteral("N_ZJ_DANWEI")).trimmed().toInt();
        // A year with nothing posted gets null, shown empty rather than 0.00.
        m_schedule->setValue(QStringLiteral("F_ZJ_POSTED"), byYear.contains(year) ? QVariant(byYear.value(year)) : QVariant());
    }
    m_schedule->setCurrentRow(current);
}

void DepreciationTab::refresh()
{
    if (m_figures.key.isEmpty())
        return;
    m_schedule->setProviderName(loginValues().CurProvider);
    // This plain select leaves m_yearAmount as it was; only openSchedule sets that field.
    OpenSql(*m_schedule, QStringLiteral("select * from T_ZC_ZHEJIOU where N_ZC_ID_FK = '") + sqlEscape(m_figures.key)
                             + u'\'');
    showPostedBeside();
}

// Every check comes before the first write; the parameters, the removal
// of the old schedule and the new rows are stored together or not at all.
void DepreciationTab::rebuild()
{
    if (m_figures.key.isEmpty())
        return;
    const QString used = m_used->text().trimmed();
    if (used.isEmpty()) {
        inform(this, QStringLiteral("已用年数/已工作量不能为空!"));
        return;
    }
    // Checked before value() and sqlNumber() are read below.
    if (!m_salvage->isValid()) {
        inform(this, QStringLiteral("预净残值必须是数字!"));
        m_salvage->setFocus();
        return;
    }
    // The SQL text goes into the card update; value() below feeds the computation.
    const QString salvage = m_salvage->sqlNumber();
    const QString life = m_life->text().trimmed();
    const QString method = m_method->currentText();
    // An empty or unreadable life counts as 0 and is refused below.
    const DepreciationSchedule built = buildSchedule(depreciationMethodFromName(method.toStdString()),
                                                     m_figures.price, m_salvage->value(), life.toDouble(), used.toDouble());
    if (!built.refusal.empty()) {
        inform(this, QString::fromStdString(built.refusal));
        return;
    }

    // Numbers are drawn outside the transaction, as everywhere else.
    QStringList rowKeys;
    // One key per row, in row order, so rowKeys[i] belongs to built.rows[i].
    for (std::size_t i = 0; i < built.rows.size(); ++i)
        rowKeys << NextDocNo(QStringLiteral("T_ZC_ZHEJIOU"), DocNoMode::Counter);

    const QString key = sqlEscape(m_figures.key);
    ClientDataSet &comm = dataModule().ADOQryComm;
    try {
        Transaction transaction;
        // Built from the card as shown: refused when another workstation changed it since.
        lifecycle::expectLoadedRow(comm,
                                   QStringLiteral("update T_ENTERPRISE set N_ZJ_TYPE = '") + sqlEscape(method)
                                       + QStringLiteral("', F_JCHAN = ") + salvage + QStringLiteral(", I_SY_YEAR = '")
                                       + sqlEscape(life) + QStringLiteral("', I_SY_MONTH = '") + sqlEscape(used)
                                       + QStringLiteral("', ") + lifecycle::versionStep() + QStringLiteral(" where N_ID = '")
                                       + key + QStringLiteral("' ") + lifecycle::versionCondition({{}, {}, {}, m_figures.version}),
                                   QStringLiteral("T_ENTERPRISE"), QStringLiteral("N_ID"), m_figures.key,
                                   lifecycle::RecordChangedMessage);
        // The old rows are removed only after the card update above matched its version.
        ExecSql(comm, QStringLiteral("delete from T_ZC_ZHEJIOU where N_ZC_ID_FK = '") + key + u'\'');
        for (std::size_t i = 0; i < built.rows.size(); ++i) {
            const DepreciationRow &row = built.rows[i];
            // Each row gets a single space as N_ZJ_TYPE and its period as text. Amounts go in
            // unquoted, in the text amountText gives them.
            ExecSql(comm, QStringLiteral("insert into T_ZC_ZHEJIOU(N_ZJ_ID,N_ZC_ID_FK,N_ZJ_TYPE,N_ZJ_DANWEI,"
                                         "F_ZJ_MONEY,F_ZJ_A_MONEY,F_ZJ_Y_MONEY) values('")
                              + rowKeys[qsizetype(i)] + QStringLiteral("', '") + key + QStringLiteral("', '")
                              + QStringLiteral(" ") + QStringLiteral("', '") + QString::number(row.period)
                              + QStringLiteral("', ") + amountText(row.amount) + QStringLiteral(", ")
                              + amountText(row.accumulated) + QStringLiteral(", ") + amountText(row.remaining)
                              + QStringLiteral(")"));
        }
        transaction.commit();
    } catch (const ConnectionLost &) {
        // A lost connection goes on to the caller rather than being reported here.
        throw;
    } catch (const lifecycle::StaleState &stale) {
        inform(this, QString::fromStdString(stale.what()));
        // The card is read again; what was typed here stays, so a second
        // "保存" builds it over the card as now stored.
        const QString shownKey = m_figures.key;
        const QString typedUsed = m_used->text();
        const QString typedSalvage = m_salvage->text();
        emit cardChanged();
        // Restored only when the same asset is still shown; if the reload changed or cleared the
        // card, what was typed is dropped.
        if (m_figures.key == shownKey) {
            {
                const QSignalBlocker typing(m_method);
                // Blocked so applyMethod runs once, below, after the life is set. It overwrites
                // m_used, so the typed value is put back after it.
                m_method->setCurrentText(method);
            }
            m_salvage->setText(typedSalvage);
            m_life->setText(life);
            applyMethod();
            m_used->setText(typedUsed);
        }
        return;
    } catch (const std::exception &) {
        // Any other failure is reported here; the transaction was not committed.
        inform(this, QStringLiteral("折旧保存失败，原有数据没有改变!"));
        return;
    }

    // m_figures now matches what was stored, so a second "保存" passes the version check. Example:
    // version "7" becomes "8".
    m_figures.method = method;
    m_figures.salvage = salvage;
    m_figures.life = life;
    m_figures.used = used;
    m_figures.version = QString::number(m_figures.version.toLongLong() + 1); // this rebuild's own step
    // Reopened to show the stored rows, the posted amounts and this year's figure.
    openSchedule();
    emit parametersSaved();
}
