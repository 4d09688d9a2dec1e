/*
 * Builds the layout that the backup and restore dialogs share, from the Texts a subclass passes
 * in, and wires up the buttons. The "..." and start buttons call the subclass's choosePath and
 * start; close rejects the dialog, and help, like F1, shows the topic. Subclasses reach the path
 * field, the account-set combo and the progress bar through the protected members or the
 * accessors. The dialog's size is frozen once the layout is built, so anything that appears later
 * must already have room in it.
 */
#include "accountsetfiledialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "accountsetcombo.h"
#include "help.h"

const QString AccountSetFileDialog::FileFilter = QStringLiteral("数据库文件(*.bak);;所有文件(*.*)");

AccountSetFileDialog::AccountSetFileDialog(const Texts &texts, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_path(new QLineEdit(this)), m_sets(new AccountSetCombo(this)), m_progress(new QProgressBar(this)),
      m_helpTopic(texts.helpTopic)
{
    setWindowTitle(texts.title);
    auto *layout = new QVBoxLayout(this);
    for (const QString &line : texts.intro)
        layout->addWidget(new QLabel(line, this));

    m_path->setObjectName(QStringLiteral("EditPath"));
    auto *browse = new QPushButton(QStringLiteral("..."), this);
    // No button becomes the default, so pressing Enter in the path field clicks none of them.
    browse->setAutoDefault(false);
    auto *pathRow = new QHBoxLayout;
    pathRow->addWidget(m_path);
    pathRow->addWidget(browse);
    m_sets->setObjectName(QStringLiteral("ComboBoxZT"));
    auto *fields = new QFormLayout;
    fields->addRow(texts.pathCaption, pathRow);
    fields->addRow(texts.setCaption, m_sets);
    layout->addLayout(fields);

    // The bar keeps its room while hidden: the dialog's size is fixed, and
    // showing it would squeeze the rows above.
    QSizePolicy keepRoom = m_progress->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    m_progress->setSizePolicy(keepRoom);
    m_progress->setVisible(false);
    layout->addWidget(m_progress);

    auto *buttons = new QHBoxLayout;
    auto *startButton = new QPushButton(texts.startCaption, this);
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    auto *help = new QPushButton(QStringLiteral("帮助"), this);
    for (QPushButton *button : {startButton, close, help}) {
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    // The width is set to 460 px and the height to whatever the rows need, counting the hidden
    // bar's reserved room; then that size is fixed.
    resize(460, sizeHint().height());
    setFixedSize(size());

    connect(browse, &QPushButton::clicked, this, [this] { choosePath(); });
    connect(startButton, &QPushButton::clicked, this, [this] { start(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [this] { ShowHelpTopic(m_helpTopic, this); });
}

void AccountSetFileDialog::keyPressEvent(QKeyEvent *event)
{
    // F1 is handled here and not passed on; every other key goes to QDialog.
    if (event->key() == Qt::Key_F1) {
        ShowHelpTopic(m_helpTopic, this);
        return;
    }
    QDialog::keyPressEvent(event);
}
