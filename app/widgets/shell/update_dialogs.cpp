/*
 * Builds two dialogs about a newer app version, one that offers it and one that demands it. The
 * file-local helpers make the shared parts (title row, version box, notes, download button), and
 * each constructor stacks them in the card that OverlayDialog provides. Neither dialog downloads
 * anything: a press on the button emits updateRequested() and the receiver does the rest. They
 * differ in how they close: the optional one offers its ways out only when it is not critical,
 * while the blocking one adds none and swallows Escape.
 */
#include "widgets/shell/update_dialogs.h"

#include "l10n/l10n.h"
#include "widgets/common/scaled_font.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kIconFamily = QStringLiteral("Material Icons");

// A glyph of the icon font, named by its ligature.
QLabel *icon(const QString &name, const QColor &color, QWidget *parent)
{
    // The name turns into a picture only in the icon font, so this text and the font set below
    // belong together.
    auto *label = new QLabel(name, parent);
    QFont f(kIconFamily);
    f.setPixelSize(28);
    label->setFont(f);
    label->setObjectName(QStringLiteral("updateIcon"));
    label->setAccessibleName(name);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
    return label;
}

// The icon font's glyph drawn into an icon, for buttons.
QIcon glyphIcon(const QString &name, const QColor &color)
{
    QPixmap pixmap(40, 40);
    // A new QPixmap holds undefined pixels; without the fill they would show around the glyph.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    QFont f(kIconFamily);
    // 36 px in a 40 px square leaves 2 px on each side, which keeps the glyph's edges from being
    // cut.
    f.setPixelSize(36);
    p.setFont(f);
    // Baked into the pixmap: a later palette or style change does not recolour the icon.
    p.setPen(color);
    p.drawText(pixmap.rect(), Qt::AlignCenter, name);
    return QIcon(pixmap);
}

QWidget *titleRow(const QString &iconName, const QColor &color, const QString &title, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(icon(iconName, color, row));
    auto *label = new QLabel(title, row);
    label->setObjectName(QStringLiteral("updateTitle"));
    label->setAccessibleName(title);
    QFont f = scaledFont(label->font(), 1.25);
    f.setBold(true);
    label->setFont(f);
    layout->addWidget(label, 1);
    return row;
}

QLabel *plainDialogLabel(const QString &text, const QString &name, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setAccessibleName(text);
    // Plain text, because QLabel's default guesses the format: release notes with "<b>" in them
    // could otherwise be rendered as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

// A tinted box of "label: value" rows; values are shown as the service sent them.
QFrame *versionBox(const QList<std::tuple<QString, QString, QString, QString>> &rows, QWidget *parent)
{
    auto *box = new QFrame(parent);
    box->setObjectName(QStringLiteral("updateVersionBox"));
    // The id selector keeps the tint and rounding on the box; a bare declaration would pass down
    // to the labels inside.
    box->setStyleSheet(QStringLiteral("#updateVersionBox { background: rgba(33, 150, 243, 0.10); border-radius: 8px; }"));
    auto *grid = new QGridLayout(box);
    int r = 0;
    // Each tuple is label, value, object name of the value and its style; "updateNewVersion" thus
    // names the value and "updateNewVersionLabel" its caption.
    for (const auto &[label, value, objectName, style] : rows) {
        grid->addWidget(plainDialogLabel(label, objectName + QStringLiteral("Label"), box), r, 0);
        QLabel *v = plainDialogLabel(value, objectName, box);
        v->setStyleSheet(style);
        grid->addWidget(v, r, 1, Qt::AlignRight);
        ++r;
    }
    return box;
}

void addNotes(QVBoxLayout *layout, const QString &notes, QWidget *parent)
{
    if (notes.isEmpty())
        return;
    QLabel *heading = plainDialogLabel(L10n::tr(QStringLiteral("What's new:")), QStringLiteral("updateNotesHeading"), parent);
    QFont f = heading->font();
    f.setBold(true);
    heading->setFont(f);
    layout->addWidget(heading);
    layout->addWidget(plainDialogLabel(notes, QStringLiteral("updateNotes"), parent));
}

QPushButton *updateNowButton(QWidget *parent, const QColor &color)
{
    auto *button = new QPushButton(L10n::tr(QStringLiteral("Update now")), parent);
    button->setObjectName(QStringLiteral("updateNowButton"));
    button->setAccessibleName(button->text());
    button->setIcon(glyphIcon(QStringLiteral("download"), color));
    return button;
}

} // namespace

OptionalUpdateDialog::OptionalUpdateDialog(QWidget *context, const QString &currentVersion,
                                           const QString &newVersion, const QString &notes, bool critical)
    : OverlayDialog(context), m_critical(critical)
{
    setObjectName(QStringLiteral("optionalUpdateDialog"));
    const QString title = L10n::tr(QStringLiteral("New Version Available"));
    setAccessibleName(title);
    cardLayout()->addWidget(titleRow(QStringLiteral("celebration"), QColor(0xFF, 0x98, 0x00), title, card()));
    cardLayout()->addWidget(versionBox(
        {{L10n::tr(QStringLiteral("Current version:")), currentVersion, QStringLiteral("updateCurrentVersion"), QString()},
         {L10n::tr(QStringLiteral("New version:")), newVersion, QStringLiteral("updateNewVersion"),
          QStringLiteral("font-weight: bold;")}},
        card()));
    addNotes(cardLayout(), notes, card());

    auto *buttons = new QHBoxLayout();
    buttons->addStretch(1);
    // For a critical offer the button is not created at all, so code that looks up
    // updateLaterButton must expect null.
    if (!critical) {
        auto *later = new QPushButton(L10n::tr(QStringLiteral("Later")), card());
        later->setObjectName(QStringLiteral("updateLaterButton"));
        later->setAccessibleName(later->text());
        connect(later, &QPushButton::clicked, this, &OverlayDialog::dismiss);
        buttons->addWidget(later);
    }
    QPushButton *now = updateNowButton(card(), palette().color(QPalette::ButtonText));
    now->setDefault(true);
    connect(now, &QPushButton::clicked, this, [this] {
        // Emitted before dismiss(), so directly connected receivers run while the dialog is still
        // open.
        Q_EMIT updateRequested();
        if (!m_critical)
            dismiss();
    });
    buttons->addWidget(now);
    cardLayout()->addLayout(buttons);
}

void OptionalUpdateDialog::mousePressEvent(QMouseEvent *event)
{
    // Accepted even when nothing closes, so the press does not travel on to the parent widget.
    event->accept();
    // A press on the card that no child accepts can also end up here, and the geometry test keeps
    // it from closing the dialog.
    if (!m_critical && !card()->geometry().contains(event->position().toPoint()))
        dismiss();
}

void OptionalUpdateDialog::keyPressEvent(QKeyEvent *event)
{
    // Escape is the desktop's back gesture.
    if (event->key() == Qt::Key_Escape) {
        // Accepted in both cases and kept from the base class, so in a critical dialog the key has
        // no effect.
        event->accept();
        if (!m_critical)
            dismiss();
        return;
    }
    OverlayDialog::keyPressEvent(event);
}

BlockingUpdateDialog::BlockingUpdateDialog(QWidget *context, const QString &currentVersion,
                                           const QString &minVersion, const QString &notes)
    : OverlayDialog(context)
{
    setObjectName(QStringLiteral("blockingUpdateDialog"));
    const QString title = L10n::tr(QStringLiteral("Update required"));
    setAccessibleName(title);
    cardLayout()->addWidget(titleRow(QStringLiteral("warning"), QColor(0xE5, 0x39, 0x35), title, card()));
    cardLayout()->addWidget(plainDialogLabel(L10n::tr(QStringLiteral("Your version of the app is out of date and no longer supported.")),
                                  QStringLiteral("updateOutdatedText"), card()));
    cardLayout()->addWidget(versionBox(
        {{L10n::tr(QStringLiteral("Current version:")), currentVersion, QStringLiteral("updateCurrentVersion"),
          QStringLiteral("color: #e53935; font-weight: bold;")},
         {L10n::tr(QStringLiteral("Minimum version:")), minVersion, QStringLiteral("updateMinVersion"),
          QStringLiteral("color: #43a047; font-weight: bold;")}},
        card()));
    cardLayout()->addWidget(plainDialogLabel(L10n::tr(QStringLiteral("Update now to keep using the app.")),
                                  QStringLiteral("updateContinueText"), card()));
    addNotes(cardLayout(), notes, card());

    // White is fixed here, unlike the palette colour of the optional dialog, since the style sheet
    // below paints the button red.
    QPushButton *now = updateNowButton(card(), Qt::white);
    now->setStyleSheet(QStringLiteral("QPushButton { background: #e53935; color: white; padding: 6px 16px; }"));
    // Signal to signal: nothing here dismisses the dialog, so it stays after the press and the
    // button can be pressed again.
    connect(now, &QPushButton::clicked, this, &BlockingUpdateDialog::updateRequested);
    cardLayout()->addWidget(now, 0, Qt::AlignRight);
}

void BlockingUpdateDialog::keyPressEvent(QKeyEvent *event)
{
    // Swallowed before the base class sees it; other keys take the normal path.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    OverlayDialog::keyPressEvent(event);
}
