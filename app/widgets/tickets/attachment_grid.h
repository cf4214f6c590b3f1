#pragma once

#include "widgets/tickets/attachment_picker_dialog.h"

#include <QAbstractButton>
#include <QHash>
#include <QWidget>

class QGridLayout;
class QVariantAnimation;

// One picked file of the create form as a square cell: the picture of an image, else the
// kind's icon and the extension; the upload progress veil, the failed state (red veil,
// "Upload Failed", fading to half opacity) and the remove button.
class AttachmentCell : public QAbstractButton
{
    Q_OBJECT
public:
    AttachmentCell(const PickedFile &file, bool dark, QWidget *parent = nullptr);

    void setProgress(std::optional<double> fraction);
    void setFailed(bool failed);
    std::optional<double> progress() const { return m_progress; }
    bool failed() const { return m_failed; }
    QAbstractButton *removeButton() const { return m_remove; }
    QString progressText() const;
    QSize sizeHint() const override { return {110, 110}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override { return w; }
    // Where a cell of this box draws the file's icon, its extension and, for a video, the
    // play symbol.
    struct Layout
    {
        QRectF icon;
        QRectF extension;
        QRectF play;
    };
    static Layout layout(const QRectF &box, bool playSymbol);

Q_SIGNALS:
    void removeRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();

    PickedFile m_file;
    QString m_extension;
    bool m_dark;
    QImage m_image;
    std::optional<double> m_progress;
    bool m_failed = false;
    qreal m_opacity = 1.0;
    QAbstractButton *m_remove = nullptr;
    QVariantAnimation *m_fade = nullptr;
};

// The grid of picked files: three cells a row inside a rounded box.
class AttachmentGrid : public QWidget
{
    Q_OBJECT
public:
    explicit AttachmentGrid(bool dark, QWidget *parent = nullptr);
    void setFiles(const QList<PickedFile> &files, const QHash<int, double> &progress,
                  const QHash<int, bool> &failures);
    AttachmentCell *cell(int index) const;
    int count() const { return int(m_cells.size()); }

Q_SIGNALS:
    void removeRequested(int index);
    void previewRequested(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void squareCells();

    bool m_dark;
    QGridLayout *m_grid;
    QList<AttachmentCell *> m_cells;
    QList<QString> m_paths;
};
