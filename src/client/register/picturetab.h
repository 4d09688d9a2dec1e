#pragma once

#include <QByteArray>
#include <QPixmap>
#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollArea;

// The card's tab "资产图片": the shown asset's picture, stored in its row
// as the JPEG or bitmap file's own bytes.
class PictureTab : public QWidget
{
    Q_OBJECT

public:
    explicit PictureTab(QWidget *parent = nullptr);

    // An empty key shows nothing; the buttons then do nothing.
    void showAsset(const QString &assetKey, const QByteArray &picture);
    // The picture only shown and exported, never replaced or deleted.
    void setReadOnly(bool readOnly);
    // The picture as shown (null when there is none).
    QPixmap shownPicture() const { return m_pixmap; }

    // What the file dialogs offer.
    static QString fileFilter();

signals:
    // The asset's stored picture was replaced or removed.
    void pictureChanged(const QString &assetKey);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void upload();
    void remove();
    void exportPicture();
    void display();
    void fitPicture();

    QString m_assetKey;
    QByteArray m_picture;
    QPixmap m_pixmap;
    QPushButton *m_upload;
    QPushButton *m_change;
    QPushButton *m_delete;
    QPushButton *m_export;
    QCheckBox *m_scaled;
    QScrollArea *m_frame;
    QLabel *m_image;
};
