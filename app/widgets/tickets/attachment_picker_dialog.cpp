/*
 * Offers one row for each kind of attachment and hands the chosen file to a callback. open() shows
 * the dialog in an adaptive panel; a click on a row starts _pickFile(), which waits for the file
 * dialog, checks the result and calls the callback only for a readable file within the size limit.
 * The dialog may be destroyed during that wait, so a guarded pointer is tested before members are
 * used again. A refused or cancelled pick leaves the panel open for another try, while an accepted
 * one closes it.
 */
#include "widgets/tickets/attachment_picker_dialog.h"

#include "l10n/l10n.h"
#include "platform/ui/file_picker.h"
#include "widgets/common/adaptive_panel.h"
#include "widgets/common/focus_keeper.h"
#include "widgets/common/icon.h"
#include "widgets/common/toast_notification.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// `label` is the English text that goes through L10n::tr() at the point of use, so the table
// itself can stay constant.
struct Option
{
    media::PickKind kind;
    const char *label;
    const char *icon;
    quint32 colour;
};

// The order matters: kNames in the constructor and m_options are matched to this table by
// position. A new kind needs its object name at the same place in kNames.
constexpr Option kOptions[] = {
    {media::PickKind::image, "Image", "image", 0xFF2196F3},
    {media::PickKind::video, "Video", "videocam", 0xFFF44336},
    {media::PickKind::audio, "Audio", "music_note", 0xFF9C27B0},
    {media::PickKind::document, "Document", "description", 0xFFFF9800},
    {media::PickKind::files, "Files", "folder_zip", 0xFF2563EB},
};

// One row: a tinted square with the kind's icon, then its label.
class OptionRow : public QAbstractButton
{
public:
    OptionRow(const Option &o, bool dark, QWidget *parent) : QAbstractButton(parent), m_option(o), m_dark(dark)
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setFixedHeight(60);
        // Makes Qt repaint the row when the pointer enters or leaves, which keeps the underMouse()
        // test in paintEvent() current.
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
        QColor tile = m_dark ? QColor(255, 255, 255, underMouse() ? 22 : 12) : QColor(0, 0, 0, underMouse() ? 16 : 8);
        p.setPen(hasFocus() ? QPen(QColor(0x25, 0x63, 0xEB), 2) : QPen(Qt::NoPen));
        p.setBrush(tile);
        p.drawRoundedRect(r, 12, 12);
        const QColor colour = QColor::fromRgba(m_option.colour);
        QColor tint = colour;
        tint.setAlphaF(0.15);
        const QRectF square(r.left() + 12, r.center().y() - 18, 36, 36);
        p.setPen(Qt::NoPen);
        p.setBrush(tint);
        p.drawRoundedRect(square, 8, 8);
        Icon::paint(p, square, QString::fromLatin1(m_option.icon), 22, colour);
        QFont f = font();
        f.setPixelSize(15);
        f.setWeight(QFont::Medium);
        p.setFont(f);
        p.setPen(m_dark ? QColor(Qt::white) : QColor(0xFF18181B));
        // Starts 14 px after the square and stops short of the row's edge: in a row 300 wide the
        // square ends at 49, so the text runs from 63 to 292.
        p.drawText(QRectF(square.right() + 14, r.top(), r.width() - square.right() - 20, r.height()),
                   Qt::AlignVCenter | Qt::AlignLeft, text());
    }

private:
    Option m_option;
    bool m_dark;
};
} // namespace

AttachmentPickerDialog::AttachmentPickerDialog(Callback onSelected, bool dark, QWidget *parent)
    : QWidget(parent), m_onSelected(std::move(onSelected)), m_dark(dark)
{
    setObjectName(QStringLiteral("attachmentPickerDialog"));
    setAccessibleName(L10n::tr(QStringLiteral("Attach File")));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(20, 20, 20, 16);
    col->setSpacing(8);
    auto *title = new QLabel(L10n::tr(QStringLiteral("Attach File")), this);
    title->setObjectName(QStringLiteral("attachmentPickerTitle"));
    QFont tf = title->font();
    tf.setPixelSize(19);
    tf.setWeight(QFont::DemiBold);
    title->setFont(tf);
    title->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(dark ? "white" : "#18181B"));
    col->addWidget(title);
    col->addSpacing(6);
    static const char *kNames[] = {"pickImage", "pickVideo", "pickAudio", "pickDocument", "pickFiles"};
    int i = 0;
    for (const Option &o : kOptions) {
        auto *row = new OptionRow(o, dark, this);
        row->setObjectName(QString::fromLatin1(kNames[i++]));
        row->setText(L10n::tr(QString::fromLatin1(o.label)));
        row->setAccessibleName(row->text());
        const media::PickKind kind = o.kind;
        // The returned task is not kept; a QCoro task starts at once and runs on without it.
        connect(row, &QAbstractButton::clicked, this, [this, kind] { _pickFile(kind); });
        col->addWidget(row);
        // Appended in table order, which optionButton() relies on to turn a table index into a
        // button.
        m_options << row;
    }
    // The keyboard starts on the first choice, so the arrows move between them at once.
    FocusKeeper::markFirstFocus(m_options.first());
    col->addSpacing(6);
    m_cancel = new QPushButton(L10n::tr(QStringLiteral("Cancel")), this);
    m_cancel->setObjectName(QStringLiteral("attachmentPickerCancel"));
    m_cancel->setAccessibleName(m_cancel->text());
    m_cancel->setCursor(Qt::PointingHandCursor);
    m_cancel->setFlat(true);
    m_cancel->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none; "
                                           "padding: 8px 16px; font-weight: 600; }"
                                           "QPushButton:focus { border: 2px solid #2563EB; border-radius: 8px; }")
                                .arg(dark ? "white" : "#18181B"));
    // Closes the panel without calling the callback, so the caller hears nothing of a cancelled
    // choice.
    connect(m_cancel, &QPushButton::clicked, this, [this] { AdaptivePanel::close(this); });
    col->addWidget(m_cancel, 0, Qt::AlignRight);
}

// Returns null for a kind that has no row.
QWidget *AttachmentPickerDialog::optionButton(media::PickKind kind) const
{
    for (int i = 0; i < int(std::size(kOptions)); ++i)
        if (kOptions[i].kind == kind)
            return m_options.value(i);
    return nullptr;
}

void AttachmentPickerDialog::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), m_dark ? QColor(0xFF18181B) : QColor(Qt::white));
}

void AttachmentPickerDialog::_showError(const QString &text)
{
    ToastNotification::show(this, text, ToastType::error);
}

QCoro::Task<void> AttachmentPickerDialog::_pickFile(media::PickKind kind)
{
    // The event loop keeps running while the file dialog is open, so another row can be clicked
    // meanwhile; that click ends here. The flag is set before the wait for the same reason.
    if (m_busy)
        co_return;
    // Turns null when the dialog is destroyed, which `this` cannot show after the wait.
    QPointer<AttachmentPickerDialog> self(this);
    m_busy = true;
    QString label;
    for (const Option &o : kOptions)
        if (o.kind == kind)
            label = L10n::tr(QString::fromLatin1(o.label));
    std::optional<QString> path;
    QString failure;
    try {
        path = co_await FilePicker::instance()->pickFile(self.data(), L10n::tr(QStringLiteral("Attach File")), label,
                                                         media::pickPatterns(kind));
    } catch (const std::exception &e) {
        // Only stored here: showing it needs the dialog, and whether that still exists is tested
        // after the block.
        failure = QString::fromUtf8(e.what());
    }
    // Has to stay ahead of every member access after the wait, the reset of m_busy included.
    if (!self)
        co_return;
    m_busy = false;
    // A picker closed while the file dialog was open says nothing more.
    if (!failure.isEmpty()) {
        if (isVisible())
            _showError(L10n::trArgs(QStringLiteral("Error picking file: %s"), {failure}));
        co_return;
    }
    // No path, or an empty one, counts as a cancelled choice: no message, and the rows can be used
    // again.
    if (!path || path->isEmpty())
        co_return;
    const QFileInfo info(*path);
    // A folder fails isFile(), as does a path that no longer exists, so both get the same message
    // as a file without read permission.
    if (!info.isFile() || !info.isReadable()) {
        if (isVisible())
            _showError(L10n::trArgs(QStringLiteral("Error picking file: %s"),
                                {L10n::tr(QStringLiteral("The file cannot be read"))}));
        co_return;
    }
    // The limit depends on the row that was clicked, not on the file's own type, so the same file
    // may pass under one kind and be refused under another.
    if (!withinLimit(kind, info.size())) {
        if (isVisible())
            _showError(L10n::trArgs(QStringLiteral("File too large. Maximum size is %sMB"),
                                    {QString::number(media::pickLimitMiB(kind))}));
        co_return;
    }
    // The callback gets the absolute path, so the file is still found if the working directory
    // changes later.
    if (m_onSelected)
        m_onSelected(PickedFile{info.absoluteFilePath(), info.fileName(), info.size()});
    // Tested again because the callback runs foreign code that may have destroyed the dialog.
    if (self)
        AdaptivePanel::close(this);
}

QCoro::Task<void> AttachmentPickerDialog::open(QWidget *context, Callback onSelected, bool dark)
{
    // Copies of the builder share this one callback; the dialog takes its own copy when the
    // builder runs.
    auto callback = std::make_shared<Callback>(std::move(onSelected));
    AdaptivePanelOptions options;
    // The same two colours that paintEvent() fills with, so panel and dialog look like one
    // surface. Change them together.
    options.backgroundColor = dark ? QColor(0xFF18181B) : QColor(Qt::white);
    options.desktopMaxWidth = 420;
    // The builder is named before the wait: a lambda with captures inside a co_await
    // expression is destroyed twice by this compiler, which frees what it holds early.
    PanelBuilder builder = [callback, dark]() -> QWidget * { return new AttachmentPickerDialog(*callback, dark); };
    auto shown = showAdaptivePanel(context, std::move(builder), options);
    // Ends when the panel's task does. The file itself reaches the caller through the callback,
    // not through this task.
    co_await std::move(shown);
}
