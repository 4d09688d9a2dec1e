#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;

// The find strip under a DataGrid: text, column choice, next and close.
class GridFindBar : public QWidget
{
    Q_OBJECT

public:
    explicit GridFindBar(QWidget *parent = nullptr);

    // Captions with their model columns; "全部列" (-1) always comes first.
    void setColumns(const QList<QPair<QString, int>> &columns);
    QString text() const;
    int column() const; // -1 for every visible column
    void open();
    void setNotFound(bool notFound);

signals:
    void findRequested(const QString &text, int column);
    void closed();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void requestFind();

    QLineEdit *m_text;
    QComboBox *m_column;
    QLabel *m_status;
};
