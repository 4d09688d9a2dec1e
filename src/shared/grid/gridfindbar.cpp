/*
 * Builds the find strip: a text box, a column chooser whose item data is a model column (-1 for
 * all), next and close buttons and a status label. Return or the next button emits findRequested
 * with the text and chosen column, unless the text is empty; the owner reports a miss back through
 * setNotFound. Close or Escape hides the bar and emits closed, and editing the text clears the
 * not-found mark.
 */
#include "gridfindbar.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

GridFindBar::GridFindBar(QWidget *parent)
    : QWidget(parent),
      m_text(new QLineEdit(this)),
      m_column(new QComboBox(this)),
      m_status(new QLabel(this))
{
    m_text->setObjectName(QStringLiteral("findText"));
    m_column->setObjectName(QStringLiteral("findColumn"));
    m_status->setObjectName(QStringLiteral("findStatus"));
    auto *next = new QPushButton(QStringLiteral("查找下一个"), this);
    next->setObjectName(QStringLiteral("findNext"));
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("findClose"));

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(new QLabel(QStringLiteral("查找:"), this));
    layout->addWidget(m_text, 1);
    layout->addWidget(m_column);
    layout->addWidget(next);
    layout->addWidget(close);
    layout->addWidget(m_status);

    // Run once here so the chooser holds the all-columns entry before any columns are given.
    setColumns({});
    connect(m_text, &QLineEdit::returnPressed, this, &GridFindBar::requestFind);
    connect(m_text, &QLineEdit::textEdited, this, [this] { setNotFound(false); });
    connect(next, &QPushButton::clicked, this, &GridFindBar::requestFind);
    connect(close, &QPushButton::clicked, this, [this] {
        hide();
        emit closed();
    });
}

void GridFindBar::setColumns(const QList<QPair<QString, int>> &columns)
{
    // The previous choice is kept by its model column, read before clear empties the box. If that
    // column is offered again it stays selected; otherwise findData gives -1 and qMax falls back
    // to item 0, the all-columns entry.
    const int chosen = column();
    m_column->clear();
    m_column->addItem(QStringLiteral("全部列"), -1);
    for (const auto &[caption, index] : columns)
        m_column->addItem(caption, index);
    m_column->setCurrentIndex(qMax(0, m_column->findData(chosen)));
}

QString GridFindBar::text() const
{
    return m_text->text();
}

int GridFindBar::column() const
{
    return m_column->currentIndex() < 0 ? -1 : m_column->currentData().toInt();
}

void GridFindBar::open()
{
    setNotFound(false);
    show();
    m_text->setFocus(Qt::ShortcutFocusReason);
    m_text->selectAll();
}

void GridFindBar::setNotFound(bool notFound)
{
    m_status->setText(notFound ? QStringLiteral("未找到") : QString());
}

void GridFindBar::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        hide();
        emit closed();
        return;
    }
    QWidget::keyPressEvent(event);
}

void GridFindBar::requestFind()
{
    if (!m_text->text().isEmpty())
        emit findRequested(m_text->text(), column());
}
