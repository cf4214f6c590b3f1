/*
 * Collects a support ticket in a form, uploads its files and sends it. A press on submit checks
 * the fields, runs _uploadFiles() and then creates the ticket; when the answer is uncertain, the
 * user's ticket list is consulted before failure is reported. Files, upload results, request id
 * and session owner live in the shared submission m_data, which the running coroutines hold, so a
 * send can outlive the page. Page members are touched after a wait only once a guarded pointer
 * shows the page still exists. The two render methods turn the state into labels, progress and
 * enabled buttons, so they follow each state change.
 */
#include "screens/tickets/create_ticket_screen.h"

#include "app_start.h"
#include "l10n/l10n.h"
#include "models/ticket.h"
#include "providers/auth_provider.h"
#include "providers/theme_provider.h"
#include "services/api_service.h"
#include "services/create_check.h"
#include "services/navigation_service.h"
#include "services/router/navigator.h"
#include "services/tickets/attachment_upload.h"
#include "services/tickets/ticket_form.h"
#include "services/tickets/ticket_list.h"
#include "services/ui/router/root_navigator.h"
#include "utils/device_info_helper.h"
#include "utils/error_message.h"
#include "utils/quick_fill.h"
#include "utils/session_end.h"
#include "widgets/common/adaptive_panel.h"
#include "widgets/common/icon.h"
#include "widgets/common/snack_bar.h"
#include "widgets/common/spinner.h"
#include "widgets/tickets/attachment_grid.h"
#include "screens/tickets/local_preview_page.h"

#include <QComboBox>
#include <QCoroTimer>
#include <QDebug>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeDatabase>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Holds the replacement for the real upload, shared by all screens. It starts empty, and
// _uploadFiles() then uses uploadAttachmentFile(). A function-local static is built on first use,
// so no start-up order matters.
CreateTicketScreen::Uploader &uploader()
{
    static CreateTicketScreen::Uploader u;
    return u;
}

// Factor applied to the waits in pause(): 1.0 keeps them as written and 0 removes them.
double &pauseScale()
{
    static double s = 1.0;
    return s;
}

// The order here is the order of the combo box entries, and currentDraft() maps the chosen index
// straight back into this array. The constructor's default index of 2 also relies on it, so moving
// an entry changes the default.
constexpr std::array kCategories{TicketCategory::BUG, TicketCategory::FEATURE_REQUEST, TicketCategory::QUESTION,
                                 TicketCategory::IMPROVEMENT, TicketCategory::OTHER};
// Same pairing of position and combo index as for the categories; the default index 1 points at
// MEDIUM.
constexpr std::array kPriorities{TicketPriority::LOW, TicketPriority::MEDIUM, TicketPriority::HIGH,
                                 TicketPriority::URGENT};
// In the combo box these stand one place lower, after the "Not specified" entry: entry 3 is
// kPlatforms[2], MACOS.
constexpr std::array kPlatforms{Platform::WINDOWS, Platform::LINUX, Platform::MACOS,
                                Platform::ANDROID,  Platform::IOS,   Platform::WEB};

// The switch has no default branch, so a compiler can warn when a platform is added without a
// label. A value outside the enum gives an empty text.
QString platformLabel(Platform p)
{
    switch (p) {
    case Platform::WINDOWS: return L10n::tr("Windows");
    case Platform::LINUX: return L10n::tr("Linux");
    case Platform::MACOS: return QStringLiteral("macOS");
    case Platform::ANDROID: return L10n::tr("Android");
    case Platform::IOS: return QStringLiteral("iOS");
    case Platform::WEB: return L10n::tr("Web");
    }
    return {};
}

QLabel *fieldLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    QFont f = label->font();
    f.setWeight(QFont::DemiBold);
    label->setFont(f);
    return label;
}

// An error line that starts hidden and is shown by validate(). Its own style sheet overrides the
// page's QLabel colour, which would otherwise make it white or black.
QLabel *errorLabel(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setStyleSheet(QStringLiteral("color: #F44336;"));
    label->setTextFormat(Qt::PlainText);
    label->hide();
    return label;
}

} // namespace

// The replacement stays in force for every screen opened afterwards; passing an empty function
// brings the real upload back.
void CreateTicketScreen::setUploaderForTesting(Uploader u)
{
    uploader() = std::move(u);
}

void CreateTicketScreen::setPauseScaleForTesting(double scale)
{
    pauseScale() = scale;
}

CreateTicketScreen::CreateTicketScreen(AuthProvider *auth, QWidget *parent) : QWidget(parent), m_auth(auth)
{
    setObjectName(QStringLiteral("createTicketScreen"));
    setProperty("followsTheme", true);
    // A plain QWidget subclass does not paint a style sheet background unless this attribute is
    // set.
    setAttribute(Qt::WA_StyledBackground);
    // Read once for the whole constructor, so the background, icon tints, button style and grid
    // all get the same theme.
    const bool d = dark();
    setStyleSheet(d ? QStringLiteral("#createTicketScreen, #createTicketBody { background: #000000; }"
                                     "QLabel { color: #FFFFFF; }")
                    : QStringLiteral("#createTicketScreen, #createTicketBody { background: #FAFAFA; }"
                                     "QLabel { color: #111111; }"));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto *bar = new QWidget(this);
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(12, 8, 12, 8);
    m_back = new QToolButton(bar);
    m_back->setObjectName(QStringLiteral("createTicketBack"));
    m_back->setIcon(QIcon(Icon::pixmap(QStringLiteral("arrow_back"), 22, d ? Qt::white : Qt::black)));
    m_back->setAutoRaise(true);
    connect(m_back, &QToolButton::clicked, this, &CreateTicketScreen::close);
    m_heading = new QLabel(bar);
    m_heading->setObjectName(QStringLiteral("createTicketHeading"));
    QFont hf = m_heading->font();
    hf.setPixelSize(18);
    hf.setWeight(QFont::Bold);
    m_heading->setFont(hf);
    m_quickFill = new QToolButton(bar);
    m_quickFill->setObjectName(QStringLiteral("createTicketQuickFill"));
    m_quickFill->setIcon(QIcon(Icon::pixmap(QStringLiteral("flash_on"), 22, QColor(0xFFF59E0B))));
    m_quickFill->setAutoRaise(true);
    connect(m_quickFill, &QToolButton::clicked, this, &CreateTicketScreen::_fillMockData);
    // The conditional yields a temporary optional, and binding it to a const reference keeps it
    // alive to the end of the constructor. Without a provider it is empty, and the check below
    // then gets no e-mail.
    const auto &user = m_auth ? m_auth->currentUser() : std::optional<User>();
    m_quickFill->setVisible(quickFillEnabled(user ? std::optional<QString>(user->email()) : std::nullopt));
    barLayout->addWidget(m_back);
    barLayout->addWidget(m_heading, 1);
    barLayout->addWidget(m_quickFill);
    root->addWidget(bar);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *outer = new QWidget(scroll);
    // The scroll content and the narrower form column share this object name, so one background
    // rule covers both, including the margins beside the form on wide windows.
    outer->setObjectName(QStringLiteral("createTicketBody"));
    auto *centre = new QHBoxLayout(outer);
    centre->setContentsMargins(0, 0, 0, 0);
    // The form keeps a readable width on wide windows.
    auto *body = new QWidget(outer);
    body->setObjectName(QStringLiteral("createTicketBody"));
    body->setMaximumWidth(760);
    centre->addWidget(body);
    auto *form = new QVBoxLayout(body);
    form->setContentsMargins(24, 24, 24, 24);
    form->setSpacing(8);

    m_titleLabel = fieldLabel(body);
    m_title = new QLineEdit(body);
    m_title->setObjectName(QStringLiteral("createTicketTitle"));
    m_titleError = errorLabel(body, "createTicketTitleError");
    m_titleLabel->setBuddy(m_title);
    form->addWidget(m_titleLabel);
    form->addWidget(m_title);
    form->addWidget(m_titleError);
    form->addSpacing(8);

    m_descriptionLabel = fieldLabel(body);
    m_description = new QPlainTextEdit(body);
    m_description->setObjectName(QStringLiteral("createTicketDescription"));
    // A plain text edit normally takes Tab as a character, which would keep a keyboard user from
    // moving on to the category.
    m_description->setTabChangesFocus(true);
    // Room for six lines of the current font plus 16 pixels for frame and margins; longer text
    // scrolls inside the field.
    m_description->setFixedHeight(m_description->fontMetrics().lineSpacing() * 6 + 16);
    m_descriptionError = errorLabel(body, "createTicketDescriptionError");
    m_descriptionLabel->setBuddy(m_description);
    form->addWidget(m_descriptionLabel);
    form->addWidget(m_description);
    form->addWidget(m_descriptionError);
    form->addSpacing(8);

    m_categoryLabel = fieldLabel(body);
    m_category = new QComboBox(body);
    m_category->setObjectName(QStringLiteral("createTicketCategory"));
    m_categoryLabel->setBuddy(m_category);
    form->addWidget(m_categoryLabel);
    form->addWidget(m_category);
    form->addSpacing(8);

    m_priorityLabel = fieldLabel(body);
    m_priority = new QComboBox(body);
    m_priority->setObjectName(QStringLiteral("createTicketPriority"));
    m_priorityLabel->setBuddy(m_priority);
    form->addWidget(m_priorityLabel);
    form->addWidget(m_priority);
    form->addSpacing(8);

    m_platformLabel = fieldLabel(body);
    m_platform = new QComboBox(body);
    m_platform->setObjectName(QStringLiteral("createTicketPlatform"));
    m_platformLabel->setBuddy(m_platform);
    form->addWidget(m_platformLabel);
    form->addWidget(m_platform);
    form->addSpacing(8);

    m_attachmentsLabel = fieldLabel(body);
    m_add = new QPushButton(body);
    m_add->setObjectName(QStringLiteral("createTicketAddMedia"));
    m_add->setIcon(QIcon(Icon::pixmap(QStringLiteral("attach_file"), 18, d ? Qt::white : Qt::black)));
    m_add->setMinimumHeight(40);
    m_add->setStyleSheet(d ? QStringLiteral("QPushButton { background: transparent; color: #FFFFFF; border: 1px solid #52525B; border-radius: 8px; }"
                                            "QPushButton:disabled { color: #71717A; }")
                           : QStringLiteral("QPushButton { background: transparent; color: #111111; border: 1px solid #D4D4D8; border-radius: 8px; }"
                                            "QPushButton:disabled { color: #A1A1AA; }"));
    connect(m_add, &QPushButton::clicked, this, [this] { AppStart::runDetached(_pickAttachments()); });
    form->addWidget(m_attachmentsLabel);
    form->addWidget(m_add);
    m_grid = new AttachmentGrid(d, body);
    connect(m_grid, &AttachmentGrid::removeRequested, this, &CreateTicketScreen::_removeAttachment);
    connect(m_grid, &AttachmentGrid::previewRequested, this, &CreateTicketScreen::previewFile);
    form->addWidget(m_grid);
    form->addSpacing(16);

    m_submit = new QPushButton(body);
    m_submit->setObjectName(QStringLiteral("createTicketSubmit"));
    m_submit->setMinimumHeight(44);
    m_submit->setDefault(true);
    connect(m_submit, &QPushButton::clicked, this, [this] { AppStart::runDetached(_submitTicket()); });
    // A child of the button, but in no layout, so placeSubmitSpinner() positions it by hand. The
    // event filter below repeats that when the button changes size.
    m_submitSpinner = new Spinner(Qt::white, m_submit, 16);
    m_submitSpinner->setObjectName(QStringLiteral("createTicketSubmitSpinner"));
    m_submitSpinner->hide();
    m_submit->installEventFilter(this);
    form->addWidget(m_submit);
    form->addStretch();
    scroll->setWidget(outer);
    root->addWidget(scroll, 1);

    // The entries are created empty and retranslate() fills in their texts. A language change can
    // then rename them in place without losing the selection.
    for (int i = 0; i < int(kCategories.size()); ++i)
        m_category->addItem(QString());
    for (int i = 0; i < int(kPriorities.size()); ++i)
        m_priority->addItem(QString());
    // The "<=" adds one entry more than there are platforms, seven for six, making room for "Not
    // specified" at index 0.
    for (int i = 0; i <= int(kPlatforms.size()); ++i)
        m_platform->addItem(QString());
    m_category->setCurrentIndex(2);  // QUESTION
    m_priority->setCurrentIndex(1);  // MEDIUM
    m_platform->setCurrentIndex(0);  // not specified
    // activated fires for a choice made by the user, not for setCurrentIndex(), so setPlatform()
    // does not come back through here. Index 0 clears the value; index 4 gives kPlatforms[3],
    // ANDROID.
    connect(m_platform, &QComboBox::activated, this, [this](int index) {
        m_platformValue = index <= 0 ? std::nullopt : std::optional<Platform>(kPlatforms[index - 1]);
    });

    retranslate();
    renderAttachments();
    AppStart::runDetached(_autoDetectPlatform());
}

bool CreateTicketScreen::dark() const
{
    return ThemeProvider::instance().isDark();
}

// Sets texts in place, so typed input, selections and files stay. It also runs once from the
// constructor, where it gives the empty combo entries their first text, so the widgets it names
// must exist by then.
void CreateTicketScreen::retranslate()
{
    setAccessibleName(L10n::tr("Create Support Ticket"));
    m_heading->setText(L10n::tr("Create Support Ticket"));
    m_back->setAccessibleName(L10n::tr("Back"));
    m_back->setToolTip(L10n::tr("Back"));
    m_quickFill->setToolTip(L10n::tr("Fill with mock data"));
    m_quickFill->setAccessibleName(L10n::tr("Fill with mock data"));
    m_titleLabel->setText(L10n::tr("Title"));
    m_title->setPlaceholderText(L10n::tr("Brief summary of your issue"));
    m_title->setAccessibleName(L10n::tr("Title"));
    m_descriptionLabel->setText(L10n::tr("Description"));
    m_description->setPlaceholderText(L10n::tr("Detailed description of your issue"));
    m_description->setAccessibleName(L10n::tr("Description"));
    m_categoryLabel->setText(L10n::tr("Category"));
    m_category->setAccessibleName(L10n::tr("Category"));
    for (int i = 0; i < int(kCategories.size()); ++i)
        m_category->setItemText(i, Ticket::categoryLabel(kCategories[i]));
    m_priorityLabel->setText(L10n::tr("Priority"));
    m_priority->setAccessibleName(L10n::tr("Priority"));
    for (int i = 0; i < int(kPriorities.size()); ++i)
        m_priority->setItemText(i, Ticket::priorityLabel(kPriorities[i]));
    m_platformLabel->setText(L10n::tr("Platform (Optional)"));
    m_platform->setAccessibleName(L10n::tr("Platform (Optional)"));
    m_platform->setItemText(0, L10n::tr("Not specified"));
    for (int i = 0; i < int(kPlatforms.size()); ++i)
        m_platform->setItemText(i + 1, platformLabel(kPlatforms[i]));
    m_attachmentsLabel->setText(L10n::tr("Attachments (Optional)"));
    m_grid->setAccessibleName(L10n::tr("Attachments (Optional)"));
    // Just the errors on show need new text; validate() sets the text again whenever it runs.
    if (m_titleError->isVisible())
        m_titleError->setText(L10n::tr("Please enter a title"));
    if (m_descriptionError->isVisible())
        m_descriptionError->setText(L10n::tr("Please enter a description"));
    renderAttachments();
    renderSubmit();
}

void CreateTicketScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

// Keeps the value and the combo box in step. The index is the array position plus one, so LINUX at
// position 1 selects entry 2, and no value selects entry 0.
void CreateTicketScreen::setPlatform(std::optional<Platform> platform)
{
    m_platformValue = platform;
    int index = 0;
    if (platform)
        for (int i = 0; i < int(kPlatforms.size()); ++i)
            if (kPlatforms[i] == *platform)
                index = i + 1;
    m_platform->setCurrentIndex(index);
}

// Fills in the platform and device details in the background while the form is already usable. If
// the lookup throws, the device details are dropped and the platform becomes WEB; m_detected is
// set in both cases.
QCoro::Task<void> CreateTicketScreen::_autoDetectPlatform()
{
    QPointer<CreateTicketScreen> self(this);
    try {
        auto request = DeviceInfoHelper::getDeviceInfo();
        QVariantMap info = co_await std::move(request);
        // The page may have been destroyed during the wait. From then on its members are gone, so
        // the coroutine has to leave before touching them.
        if (!self)
            co_return;
        m_deviceInfo = info;
        setPlatform(TicketForm::detectedPlatform(info));
    } catch (const std::exception &e) {
        qDebug().noquote() << "[CreateTicket] Error auto-detecting platform: " << e.what();
        if (!self)
            co_return;
        m_deviceInfo.reset();
        setPlatform(Platform::WEB);
    }
    m_detected = true;
}

// Redraws the file area from the file list and the progress and failure marks. Those marks are
// keyed by position in the list, so whoever changes the list must shift them as
// _removeAttachment() does. With 2 files the button reads "Add More (2/6)"; at the limit it is
// disabled.
void CreateTicketScreen::renderAttachments()
{
    const int n = int(m_data->files.size());
    m_add->setText(n == 0 ? QStringLiteral("Add Media (Up to 6 files)")
                          : L10n::trArgs("Add More (%s/6)", {n}));
    m_add->setAccessibleName(m_add->text());
    m_add->setEnabled(n < TicketForm::kMaxFiles);
    m_grid->setVisible(n > 0);
    m_grid->setFiles(m_data->files, m_progress, m_failures);
}

// Derives the button's text, enabled state and spinner from m_submitting and m_uploading.
// Uploading has its own text, shown while a submit is under way. The spinner is placed last, since
// its position depends on the text just set.
void CreateTicketScreen::renderSubmit()
{
    if (!m_submitting)
        m_submit->setText(L10n::tr("Submit Ticket"));
    else
        m_submit->setText(m_uploading ? QStringLiteral("Uploading files...") : L10n::tr("Creating ticket..."));
    m_submit->setAccessibleName(m_submit->text());
    const bool busy = m_submitting || m_uploading;
    // A disabled button loses the keyboard to the next control of the window (the
    // header's bell): the page holds it while the ticket goes, and gives it back to the
    // button when the page stays.
    if (busy && m_submit->hasFocus())
        setFocus(Qt::OtherFocusReason);
    m_submit->setEnabled(!busy);
    if (!busy && hasFocus())
        m_submit->setFocus(Qt::OtherFocusReason);
    m_submitSpinner->setVisible(m_submitting);
    placeSubmitSpinner();
}

// The circle stands just before the centred text, its gap included.
void CreateTicketScreen::placeSubmitSpinner()
{
    // isVisibleTo() asks whether the spinner would show if the button did, so it is also placed
    // while the page itself is not on screen yet.
    if (!m_submitSpinner->isVisibleTo(m_submit))
        return;
    constexpr int kGap = 10;
    const int text = m_submit->fontMetrics().horizontalAdvance(m_submit->text());
    const int side = m_submitSpinner->width();
    // With a button 200 wide, a text of 100 and a spinner of 16, x is 50 - 10 - 16 = 24: the
    // circle ends at 40 and the text starts at 50. A long text could push this below zero, so 4 is
    // the least.
    const int x = std::max(4, (m_submit->width() - text) / 2 - kGap - side);
    m_submitSpinner->move(x, (m_submit->height() - side) / 2);
}

// Just watches the resize and passes the event on, so the button still handles it as usual.
bool CreateTicketScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_submit && event->type() == QEvent::Resize)
        placeSubmitSpinner();
    return QWidget::eventFilter(watched, event);
}

// Messages go to the root navigator's overlay when there is one, because the success message is
// shown right before close() takes this page away. Otherwise the page hosts them, and the cast is
// needed because this method is const.
QWidget *CreateTicketScreen::messageContext() const
{
    if (auto *root = dynamic_cast<RootNavigator *>(NavigationService::instance().context()))
        return root->overlayHost();
    return const_cast<CreateTicketScreen *>(this);
}

// Appends first and trims afterwards, so earlier files win: with 5 files and 3 new ones, the first
// new file stays, two are dropped and the user is told.
void CreateTicketScreen::addPickedFiles(const QList<PickedFile> &files)
{
    m_data->files += files;
    if (m_data->files.size() > TicketForm::kMaxFiles) {
        m_data->files = m_data->files.mid(0, TicketForm::kMaxFiles);
        SnackBar::show(messageContext(), L10n::tr("Maximum 6 files allowed"));
    }
    renderAttachments();
}

QCoro::Task<void> CreateTicketScreen::_pickAttachments()
{
    if (m_data->files.size() >= TicketForm::kMaxFiles) {
        SnackBar::show(messageContext(), L10n::tr("Maximum 6 files allowed"));
        co_return;
    }
    QPointer<CreateTicketScreen> self(this);
    // The callback is named before the wait: a lambda with captures inside a co_await
    // expression is destroyed twice by this compiler, which frees what it holds early.
    AttachmentPickerDialog::Callback onPicked = [self](const PickedFile &file) {
        // The picker holds this callback, which may be called after the page is gone; the file is
        // then ignored.
        if (self)
            self->addPickedFiles({file});
    };
    auto picking = AttachmentPickerDialog::open(this, std::move(onPicked), dark());
    co_await std::move(picking);
}

// Takes the file out and renumbers the marks behind it. Removing index 1 drops mark 1, turns mark
// 2 into 1 and leaves mark 0 alone; otherwise the next file would inherit the removed file's
// progress. An index outside the list is ignored.
void CreateTicketScreen::_removeAttachment(int index)
{
    if (index < 0 || index >= m_data->files.size())
        return;
    m_data->files.removeAt(index);
    // Progress and failure marks follow their files.
    QHash<int, double> progress;
    QHash<int, bool> failures;
    for (auto it = m_progress.begin(); it != m_progress.end(); ++it)
        if (it.key() != index)
            progress.insert(it.key() > index ? it.key() - 1 : it.key(), it.value());
    for (auto it = m_failures.begin(); it != m_failures.end(); ++it)
        if (it.key() != index)
            failures.insert(it.key() > index ? it.key() - 1 : it.key(), it.value());
    m_progress = progress;
    m_failures = failures;
    renderAttachments();
}

// Text made of spaces alone counts as empty. Both errors are updated on each call, so a corrected
// field loses its message, and the focus goes to the first field at fault.
bool CreateTicketScreen::validate()
{
    const bool titleOk = !m_title->text().trimmed().isEmpty();
    const bool descriptionOk = !m_description->toPlainText().trimmed().isEmpty();
    m_titleError->setText(L10n::tr("Please enter a title"));
    m_titleError->setVisible(!titleOk);
    m_descriptionError->setText(L10n::tr("Please enter a description"));
    m_descriptionError->setVisible(!descriptionOk);
    if (!titleOk)
        m_title->setFocus();
    else if (!descriptionOk)
        m_description->setFocus();
    return titleOk && descriptionOk;
}

QCoro::Task<void> CreateTicketScreen::pause(int ms)
{
    // Static in effect: it never touches the screen, so it may run past its close.
    const int scaled = int(ms * pauseScale());
    if (scaled > 0)
        co_await QCoro::sleepFor(std::chrono::milliseconds(scaled));
}

// True while the user who pressed submit is still signed in. A missing provider, a signed-out
// state and a different user id all give false, and then nothing is sent. It is asked again after
// waits, since the session can change during them.
bool CreateTicketScreen::Submission::sessionHolds() const
{
    return auth && auth->currentUser() && auth->currentUser()->id() == userId;
}

// Takes the fields as they stand, with no attachments, which the caller adds. An empty combo
// selection is -1, and max() turns it into the first entry instead of an index before the array.
TicketForm::Draft CreateTicketScreen::currentDraft() const
{
    TicketForm::Draft draft;
    draft.title = m_title->text();
    draft.description = m_description->toPlainText();
    draft.category = kCategories[std::max(0, m_category->currentIndex())];
    draft.priority = kPriorities[std::max(0, m_priority->currentIndex())];
    draft.platform = m_platformValue;
    draft.deviceInfo = m_deviceInfo;
    return draft;
}

// This body runs before QWidget's destructor deletes the child widgets, so the fields can still be
// read here.
CreateTicketScreen::~CreateTicketScreen()
{
    // A submit that is still uploading goes on after the page closed and sends the
    // form as it was when the page went (the fields die with the page).
    m_data->draft = currentDraft();
}

// Works on the shared submission, not on the page: the page may close while a file
// goes up, and the ticket is still sent with the files uploaded before that one.
// Everything the user sees is touched only while the page is shown.
QCoro::Task<void> CreateTicketScreen::_uploadFiles()
{
    const std::shared_ptr<Submission> run = m_data;
    if (run->files.isEmpty())
        co_return;
    QPointer<CreateTicketScreen> self(this);
    // self is a local of this coroutine and lives in its frame, so the reference stays valid
    // across the waits. A closed page may still exist for a while, which is why m_closed is asked
    // as well as the pointer.
    const auto shown = [&self] { return self && !self->m_closed; };
    m_uploading = true;
    m_progress.clear();
    m_failures.clear();
    // The list is rebuilt on each run in file order. Files sent in an earlier try are added again
    // from uploadedFiles, so a retry neither uploads them twice nor lists them twice.
    run->uploaded = QJsonArray();
    renderSubmit();
    // The list is read afresh at every step: a file added meanwhile goes in this run.
    for (int i = 0; i < run->files.size(); ++i) {
        const PickedFile file = run->files[i];
        // Path, name and size identify a file between tries, for example "/tmp/a.png", "a.png" and
        // "2048" joined by line breaks. If the size has changed since, the key differs and the
        // file goes up again.
        const QString fileKey = file.path + u'\n' + file.fileName + u'\n' + QString::number(file.size);
        if (const auto sent = run->uploadedFiles.constFind(fileKey); sent != run->uploadedFiles.cend()) {
            // Already on the service from an earlier try of this form.
            run->uploaded.append(*sent);
            if (self) {
                m_progress[i] = 1.0;
                renderAttachments();
            }
            continue;
        }
        try {
            if (!run->sessionHolds())
                co_return; // signed out or another user: nothing more goes up
            if (self) {
                m_progress[i] = 0.0;
                renderAttachments();
                m_progress[i] = 0.3;
                renderAttachments();
            }
            auto request = uploader() ? uploader()(file) : uploadAttachmentFile(file.path, file.fileName);
            const QJsonObject reply = co_await std::move(request);
            // A page closed while this file went up ends the upload here: the ticket
            // goes with the files uploaded before it.
            if (!shown())
                break;
            const QJsonObject attachment = TicketForm::attachmentFromUpload(reply);
            // Two records with different lives: uploaded is the attachment list of this run, while
            // uploadedFiles stays for later tries of the same form.
            run->uploaded.append(attachment);
            run->uploadedFiles.insert(fileKey, attachment);
            qDebug().noquote() << "[CreateTicket] Uploaded file" << (i + 1) << "/" << run->files.size() << ":"
                               << file.fileName;
            if (self) {
                m_progress[i] = 1.0;
                renderAttachments();
            }
        } catch (...) {
            qDebug().noquote() << "[CreateTicket] Failed to upload file" << i;
            // With the page closed the upload ends here and the ticket goes with what
            // is up; nobody is left to read a message.
            if (!shown())
                break;
            // The failure is marked and the loop goes on with the next file. Nothing is thrown to
            // _submitTicket(), so one failed file does not stop the ticket.
            m_failures[i] = true;
            renderAttachments();
            // A failure that ended the session shows nothing: the sign-in page says it all.
            if (!sessionEnd(std::current_exception()))
                SnackBar::failure(messageContext(), L10n::trArgs("Failed to upload %s", {file.fileName}),
                                  std::chrono::seconds(2));
        }
    }
    if (shown()) {
        // Leaves the final progress and failure marks in view for half a second before failed
        // files disappear. The page can close during that wait, so shown() is asked again before
        // its marks are read.
        co_await pause(500);
        // Failed files leave the form, the highest position first.
        QList<int> failed = shown() ? m_failures.keys() : QList<int>();
        // Going down keeps the remaining positions right. For failures at 1 and 3, removing 3
        // first leaves 1 in place; removing 1 first would move the other file to 2.
        std::sort(failed.begin(), failed.end(), std::greater<>());
        for (int index : std::as_const(failed)) {
            if (!shown())
                break;
            m_progress.remove(index);
            m_failures.remove(index);
            _removeAttachment(index);
            co_await pause(100);
        }
    }
    qDebug().noquote() << "[CreateTicket] Successfully uploaded" << run->uploaded.size() << "files";
    // A page that is closed but not yet destroyed still gets its state reset here; a destroyed one
    // has no members left to reset.
    if (!self)
        co_return;
    m_uploading = false;
    m_progress.clear();
    renderAttachments();
    renderSubmit();
}

// Runs one submit from check to result. Validation and the m_submitting flag come before the first
// wait, so a second press during a send returns at once. The page is left open after a failure,
// with its entries ready for another try.
QCoro::Task<void> CreateTicketScreen::_submitTicket()
{
    if (m_submitting || !validate())
        co_return;
    QPointer<CreateTicketScreen> self(this);
    const auto shown = [&self] { return self && !self->m_closed; };
    const std::shared_ptr<Submission> run = m_data;
    // The owner is noted at the start and compared later by sessionHolds(). With nobody signed in
    // the id is empty, the comparison fails and no ticket goes out.
    run->auth = m_auth;
    run->userId = m_auth && m_auth->currentUser() ? m_auth->currentUser()->id() : QString();
    m_submitting = true;
    renderSubmit();
    bool created = false;
    try {
        if (!run->files.isEmpty()) {
            auto upload = _uploadFiles();
            co_await std::move(upload);
        }
        // The ticket is sent under the session that asked for it, or not at all.
        if (run->sessionHolds()) {
            // While the page exists its fields are read now, after the uploads, so edits made
            // meanwhile are included. Once it is destroyed, the draft stored by the destructor
            // takes their place.
            TicketForm::Draft draft = self ? currentDraft() : run->draft;
            draft.attachments = run->uploaded;
            // Made once and kept when a send fails, so the next press repeats the same id. It is
            // cleared after success, and a further ticket would get a new one.
            if (run->requestId.isEmpty())
                run->requestId = ApiService::newRequestId();
            const QJsonObject body = TicketForm::body(draft);
            // Taken before the request leaves, so by this device's clock a ticket opened by this
            // send cannot be older.
            const QDateTime sentAt = QDateTime::currentDateTimeUtc();
            // The exception is carried out of the handler in this pointer because C++ does not
            // allow co_await inside a catch block, and the check below has to wait for the
            // service.
            std::exception_ptr failure;
            try {
                auto request = ApiService::instance().createTicket(body, run->requestId);
                co_await std::move(request);
            } catch (...) {
                failure = std::current_exception();
            }
            if (CreateCheck::uncertain(failure) && run->sessionHolds()) {
                // No answer is no proof of failure: the user's tickets say whether this
                // one was opened before the form invites a second send.
                auto look = CreateCheck::check(
                    []() -> QCoro::Task<QJsonArray> {
                        auto listed = ApiService::instance().get(TicketList::listPath({}));
                        const QJsonObject mine = co_await std::move(listed);
                        co_return mine.value(QStringLiteral("data")).toArray();
                    },
                    body,
                    {{QStringLiteral("title"), QStringLiteral("title")},
                     {QStringLiteral("description"), QStringLiteral("description")},
                     {QStringLiteral("category"), QStringLiteral("category")}},
                    sentAt);
                const CreateCheck::Result found = co_await std::move(look);
                // Anything but a confirmed ticket ends the submit here with the finding's own
                // message. The request id is kept and the form becomes usable again.
                if (found.finding != CreateCheck::CheckFinding::wasCreated) {
                    if (shown()) {
                        m_uploading = false;
                        SnackBar::failure(messageContext(), CreateCheck::message(found.finding));
                        m_submitting = false;
                        renderSubmit();
                        Q_EMIT submitFinished(false);
                    }
                    co_return;
                }
                // The ticket was found, so the lost answer no longer counts as a failure and the
                // normal success path follows.
                failure = nullptr;
            }
            // A failure that is not uncertain goes to the outer handler, which shows its message.
            if (failure)
                std::rethrow_exception(failure);
            // If the session ended or changed while the request ran, the result is not reported as
            // a success to whoever is signed in now.
            created = run->sessionHolds();
            if (created)
                run->requestId.clear();
        }
        // With the page closed or the session changed there is nobody to tell: no message is shown
        // and submitFinished is not emitted. The flag is still reset if the page object exists.
        if (!shown() || !created) {
            if (self) {
                m_submitting = false;
                renderSubmit();
            }
            co_return;
        }
        SnackBar::success(messageContext(), L10n::tr("Ticket created successfully!"));
    } catch (...) {
        if (!shown())
            co_return;
        m_uploading = false;
        if (!sessionEnd(std::current_exception()))
            SnackBar::failure(messageContext(),
                              L10n::trArgs("Error creating ticket: %s", {mensagemDeErro(std::current_exception())}));
    }
    m_submitting = false;
    renderSubmit();
    // Emitted before close(), so listeners hear the result before this page starts the navigation
    // that removes it.
    Q_EMIT submitFinished(created);
    if (created)
        close();
}

// Fills title, description, category and priority from the next sample; platform and files stay as
// they are. The index wraps round, so the press after the last sample brings back the first.
void CreateTicketScreen::_fillMockData()
{
    const auto &sample = TicketForm::samples()[size_t(m_nextSample)];
    m_title->setText(QString::fromUtf8(sample.title));
    m_description->setPlainText(QString::fromUtf8(sample.description));
    for (int i = 0; i < int(kCategories.size()); ++i)
        if (kCategories[i] == sample.category)
            m_category->setCurrentIndex(i);
    for (int i = 0; i < int(kPriorities.size()); ++i)
        if (kPriorities[i] == sample.priority)
            m_priority->setCurrentIndex(i);
    m_nextSample = (m_nextSample + 1) % int(TicketForm::samples().size());
}

// Leaves the page at most once: both the back button and a successful submit call this, and a
// second pop would take away another page. Without a navigator nothing is marked, so a later call
// can still succeed.
void CreateTicketScreen::close()
{
    if (m_closed)
        return;
    Navigator *nav = NavigationService::instance().context();
    if (!nav)
        return;
    // Set before navigating, so a call that comes back in during the navigation returns at once.
    // From here on shown() is false in the running coroutines, even while the widget still exists.
    m_closed = true;
    auto *root = dynamic_cast<RootNavigator *>(nav);
    // Pops when the create page is the current location, going back to where the user came from.
    // Otherwise a pop could remove some other page, so the ticket list is opened by its address.
    if (root && root->currentPage() != nullptr && root->currentLocation().startsWith(QStringLiteral("/app/support/create")))
        nav->pop();
    else
        nav->go(QStringLiteral("/app/support"));
}

// Images, videos and PDF files open in the preview page; other types get a small panel with name,
// type and size. An index outside the list is ignored.
void CreateTicketScreen::previewFile(int index)
{
    if (index < 0 || index >= m_data->files.size())
        return;
    const PickedFile file = m_data->files[index];
    const QString ext = TicketForm::extensionOf(file.fileName);
    if (TicketForm::isImageFile(file.fileName) || TicketForm::isVideoFile(file.fileName) || ext == u"pdf") {
        AppStart::runDetached(LocalPreviewPage::show(this, file.path, file.fileName));
        return;
    }
    const QString type = ext.toUpper();
    const QString size = TicketForm::_formatFileSize(file.size);
    const QString name = file.fileName;
    // The values are passed as parameters, not captured: a coroutine copies its parameters into
    // its own frame, while captures live in the lambda object, which is destroyed at the end of
    // this statement while the panel may still be open.
    AppStart::runDetached([](QWidget *context, QString name, QString type, QString size) -> QCoro::Task<void> {
        // Named before the wait: a lambda with captures inside a co_await expression is
        // destroyed twice by this compiler.
        PanelBuilder builder = [name, type, size]() -> QWidget * {
            auto *box = new QWidget;
            box->setObjectName(QStringLiteral("attachmentInfo"));
            auto *layout = new QVBoxLayout(box);
            layout->setContentsMargins(24, 24, 24, 24);
            auto *title = new QLabel(name, box);
            // The file name comes from outside the program, and plain text keeps a name such as
            // "<b>x</b>.txt" from being shown as markup.
            title->setTextFormat(Qt::PlainText);
            QFont f = title->font();
            f.setWeight(QFont::Bold);
            title->setFont(f);
            auto *kind = new QLabel(L10n::trArgs("File type: %s", {type}), box);
            kind->setTextFormat(Qt::PlainText);
            auto *bytes = new QLabel(L10n::trArgs("Size: %s", {size}), box);
            bytes->setTextFormat(Qt::PlainText);
            auto *close = new QPushButton(L10n::tr("Close"), box);
            close->setObjectName(QStringLiteral("attachmentInfoClose"));
            close->setAccessibleName(close->text());
            QObject::connect(close, &QPushButton::clicked, box, [box] { AdaptivePanel::close(box); });
            layout->addWidget(title);
            layout->addWidget(kind);
            layout->addWidget(bytes);
            layout->addWidget(close, 0, Qt::AlignRight);
            return box;
        };
        auto shown = showAdaptivePanel(context, std::move(builder));
        co_await std::move(shown);
    }(this, name, type, size));
}
