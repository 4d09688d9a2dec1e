#pragma once

#include <QWidget>

#include <functional>

#include "guidesteps.h"

// A diagram of boxes and arrows drawn from a table of steps; clicking an
// available box reports its entry. Drawn as vectors, so it stays sharp at
// any scale.
class GuideDiagram : public QWidget
{
    Q_OBJECT

public:
    GuideDiagram(const QString &heading, const QList<GuideStep> &steps,
                 std::function<bool(const QString &)> available, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // Where the box of an entry is drawn; empty when it has none.
    QRectF boxOf(const QString &target) const;
    bool isAvailable(const QString &target) const { return m_available(target); }
    QStringList targets() const;

signals:
    void stepChosen(const QString &target);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QRectF boxAt(int column, int row) const;
    QString targetAt(const QPointF &point) const;
    void drawArrow(QPainter &painter, const QRectF &from, const QRectF &to) const;

    QString m_heading;
    QList<GuideStep> m_steps;
    std::function<bool(const QString &)> m_available;
};
