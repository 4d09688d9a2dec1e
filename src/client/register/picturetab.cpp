/*
 * Shows, replaces, deletes and exports the shown asset's picture, held as the file's own JPEG or
 * bitmap bytes. showAsset sets the key and bytes. display turns them into a pixmap, and fitPicture
 * puts it in the label inside a scroll area, fitted to the viewport or at natural size. The
 * viewport's resize events come back through eventFilter to refit. upload and remove write to the
 * asset's row, then update the local bytes, redisplay and emit pictureChanged so the card can
 * reload.
 */
#include "picturetab.h"

#include <QCheckBox>
#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QVBoxLayout>

#include "loginvalues.h"
#include "prompt.h"
#include "sqlroutines.h"
#include "tfrmdatamodule.h"

namespace {

// Well below the server's limit on one request.
constexpr qint64 MaxPictureBytes = 32 * 1024 * 1024;

bool isBitmap(const QByteArray &bytes)
{
    // The format is judged only by the leading bytes, never by the file name.
    return bytes.startsWith("BM");
}

bool isJpeg(const QByteArray &bytes)
{
    return bytes.startsWith("\xFF\xD8\xFF");
}

QPixmap pictureOf(const QByteArray &bytes)
{
    QPixmap pixmap;
    // Any bytes that are not a bitmap are decoded as JPEG. Bytes that fail to decode leave a null
    // pixmap, which fitPicture shows as empty.
    if (!bytes.isEmpty())
        pixmap.loadFromData(bytes, isBitmap(bytes) ? "BMP" : "JPEG");
    return pixmap;
}

} // namespace

PictureTab::PictureTab(QWidget *parent)
    : QWidget(parent),
      m_upload(new QPushButton(QStringLiteral("上传图片"), this)),
      m_change(new QPushButton(QStringLiteral("更改图片"), this)),
      m_delete(new QPushButton(QStringLiteral("删除图片"), this)),
      m_export(new QPushButton(QStringLiteral("导出图片"), this)),
      m_scaled(new QCheckBox(QStringLiteral("自动比例缩放"), this)),
      m_frame(new QScrollArea(this)),
      m_image(new QLabel)
{
    m_upload->setObjectName(QStringLiteral("BtnUpload"));
    m_change->setObjectName(QStringLiteral("BtnChange"));
    m_delete->setObjectName(QStringLiteral("BtnDelete"));
    m_export->setObjectName(QStringLiteral("BtnExport"));
    m_scaled->setObjectName(QStringLiteral("CheckBoxStretch"));
    m_frame->setObjectName(QStringLiteral("ScrollBoxImage"));
    m_image->setObjectName(QStringLiteral("ImagePicture"));

    // Fitting is on by default, so a new card shows its whole picture.
    m_scaled->setChecked(true);
    m_image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_frame->setWidget(m_image);
    m_frame->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Routes the viewport's resizes to eventFilter, so a fitted picture follows the frame's size.
    m_frame->viewport()->installEventFilter(this);

    auto *buttons = new QHBoxLayout;
    for (QWidget *widget : std::initializer_list<QWidget *>{m_upload, m_change, m_delete, m_export, m_scaled})
        buttons->addWidget(widget);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_frame, 1);

    connect(m_upload, &QPushButton::clicked, this, &PictureTab::upload);
    connect(m_change, &QPushButton::clicked, this, &PictureTab::upload);
    connect(m_delete, &QPushButton::clicked, this, &PictureTab::remove);
    connect(m_export, &QPushButton::clicked, this, &PictureTab::exportPicture);
    connect(m_scaled, &QCheckBox::toggled, this, &PictureTab::fitPicture);
    // Shows the empty state until showAsset supplies an asset.
    display();
}

QString PictureTab::fileFilter()
{
    // Only what upload() accepts.
    return QStringLiteral("图片 (*.jpg *.jpeg *.bmp);;JPEG 图片 (*.jpg *.jpeg);;BMP 位图 (*.bmp)");
}

void PictureTab::setReadOnly(bool readOnly)
{
    // Export is left enabled, so a read-only card can still write its picture out.
    for (QPushButton *button : {m_upload, m_change, m_delete})
        button->setEnabled(!readOnly);
}

void PictureTab::showAsset(const QString &assetKey, const QByteArray &picture)
{
    m_assetKey = assetKey;
    // An empty key drops the picture as well. Upload, delete and export then stop at their key
    // checks.
    m_picture = assetKey.isEmpty() ? QByteArray() : picture;
    display();
}

void PictureTab::display()
{
    m_pixmap = pictureOf(m_picture);
    fitPicture();
}

// Checked: the whole picture fits the frame, proportions kept; otherwise
// it keeps its natural size and the frame scrolls.
void PictureTab::fitPicture()
{
    if (m_pixmap.isNull()) {
        m_image->clear();
        // Shrunk to nothing, so the scroll area has no content to scroll.
        m_image->resize(0, 0);
        return;
    }
    if (m_scaled->isChecked()) {
        // Uses the viewport's size at this moment. eventFilter calls this again on each of its
        // resizes.
        const QSize room = m_frame->viewport()->size();
        m_image->setPixmap(m_pixmap.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    } else {
        m_image->setPixmap(m_pixmap);
    }
    // Makes the label exactly the pixmap's size. Unscaled, this is what lets the frame scroll.
    m_image->adjustSize();
}

bool PictureTab::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_frame->viewport() && event->type() == QEvent::Resize && m_scaled->isChecked())
        fitPicture();
    // The event still goes through the base handling, so the viewport resizes as usual.
    return QWidget::eventFilter(watched, event);
}

// Only JPEG and bitmap files are taken, judged by their own first bytes,
// and they are stored unchanged; anything else is refused before a byte
// is sent.
void PictureTab::upload()
{
    if (m_assetKey.isEmpty())
        return;
    const QString path = prompt().openFileName(this, QStringLiteral("打开图片"), QString(), fileFilter());
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        inform(this, QStringLiteral("无法读取图片文件！"));
        return;
    }
    // Checked against the file's size before anything is read, so an oversized file is never
    // loaded into memory.
    if (file.size() > MaxPictureBytes) {
        inform(this, QStringLiteral("图片文件太大，不能超过32MB！"));
        return;
    }
    const QByteArray bytes = file.readAll();
    // A file may start with the right bytes and still not decode. Both this check and the decode
    // below must pass before anything is sent.
    if (!isJpeg(bytes) && !isBitmap(bytes)) {
        inform(this, QStringLiteral("只支持JPEG和BMP格式的图片！"));
        return;
    }
    if (pictureOf(bytes).isNull()) {
        inform(this, QStringLiteral("无法读取图片文件！"));
        return;
    }
    const QString row = QStringLiteral("select * from T_ENTERPRISE where N_ID = '") + sqlEscape(m_assetKey)
                        + QStringLiteral("' ");
    // The server routine stores the bytes in I_IMG of the row the query selects. The local copy
    // and the display change only after the call returns.
    dataModule().SocketConnection1.call(QStringLiteral("SavePictrue"),
                                        {QCborValue(bytes), loginValues().CurZtNo, row, QStringLiteral("I_IMG"), 2});
    m_picture = bytes;
    display();
    emit pictureChanged(m_assetKey);
}

void PictureTab::remove()
{
    // With no key or no picture there is nothing to delete: no statement runs and no signal is
    // emitted.
    if (m_assetKey.isEmpty() || m_picture.isEmpty())
        return;
    ExecSql(dataModule().ADOQryComm, QStringLiteral("update T_ENTERPRISE set I_IMG = '' where N_ID = '")
                                         + sqlEscape(m_assetKey) + QStringLiteral("' "));
    m_picture.clear();
    display();
    emit pictureChanged(m_assetKey);
}

// The stored bytes are the picture in its own format; they are written
// out as they are.
void PictureTab::exportPicture()
{
    if (m_assetKey.isEmpty())
        return;
    if (m_picture.isEmpty()) {
        inform(this, QStringLiteral("没有图片！"));
        return;
    }
    // The suggested name is the asset key with an extension that follows the stored bytes: ".bmp"
    // for a bitmap, ".jpg" for anything else.
    const QString suggested = m_assetKey + (isBitmap(m_picture) ? QStringLiteral(".bmp") : QStringLiteral(".jpg"));
    const QString path = prompt().saveFileName(this, QStringLiteral("保存图片"), suggested, fileFilter());
    if (path.isEmpty())
        return;
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any existing file unchanged.
    if (!file.open(QIODevice::WriteOnly) || file.write(m_picture) != m_picture.size() || !file.commit())
        inform(this, QStringLiteral("图片导出失败！"));
}
