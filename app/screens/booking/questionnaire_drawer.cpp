/*
 * Loads a set of questions from the service and turns the user's answers into a map from question
 * id to text. A three-page stack follows m_loading and m_error, which the load coroutine sets
 * before showState() picks the page. A good reply leads to buildQuestions(), which creates the
 * inputs and fills the id-keyed maps the other methods search. Chip clicks are written to
 * m_answers, while typed text stays in its field until answerScores() merges the two. That merged
 * copy feeds submitting, sample filling, rebuilding and the destructor's onChange call.
 */
#include "screens/booking/questionnaire_drawer.h"
#include "utils/error_message.h"

#include "app_start.h"
#include "l10n/l10n.h"
#include "services/api_service.h"
#include "widgets/booking/flow_footer.h"
#include "widgets/booking/flow_panel_shell.h"
#include "widgets/booking/step_controls.h"
#include "widgets/common/focus_keeper.h"
#include "widgets/common/icon.h"
#include "widgets/common/keyboard_access.h"
#include "widgets/common/overlay_dialogs.h"
#include "widgets/common/palette_colors.h"
#include "widgets/common/roving_focus.h"
#include "widgets/common/toast_notification.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace StepRules;
using namespace std::chrono_literals;

namespace {
const QString kText = QStringLiteral("text");
const QString kSingle = QStringLiteral("single_choice");
const QString kMultiple = QStringLiteral("multiple_choice");
const QString kYesNo = QStringLiteral("yes_no");

QPlainTextEdit *answerField(const QString &id, const QString &hint)
{
    auto *e = new QPlainTextEdit;
    e->setObjectName(QStringLiteral("answer_") + id);
    e->setPlaceholderText(hint);
    e->setTabChangesFocus(true);
    // Three lines of the field's own font plus 18 pixels: a line spacing of 16 gives 16 * 3 + 18 =
    // 66.
    e->setFixedHeight(e->fontMetrics().lineSpacing() * 3 + 18);
    return e;
}
} // namespace

// Builds the pages, the footer and the shell first and starts the load last. The order of the
// pages matters because showState() selects them by index: loading is 0, the error 1, the
// questions 2.
QuestionnaireDrawer::QuestionnaireDrawer(Inputs inputs, QWidget *parent)
    : QWidget(parent)
    , m_inputs(std::move(inputs))
{
    setObjectName(QStringLiteral("questionnaireDrawer"));
    const bool dark = Palette::isDarkTheme(this);
    auto *body = new StepBody;
    auto *bl = new QVBoxLayout(body);
    bl->setContentsMargins(20, 16, 20, 20);
    m_stack = new QStackedWidget(body);
    bl->addWidget(m_stack);

    // Loading.
    auto *loading = new QWidget;
    auto *ll = new QVBoxLayout(loading);
    auto *ring = new BusyRing(loading);
    ring->setObjectName(QStringLiteral("questionnaireSpinner"));
    ring->setAccessibleName(L10n::tr("Loading"));
    ll->addStretch(1);
    ll->addWidget(ring, 0, Qt::AlignCenter);
    ll->addStretch(1);
    loading->setMinimumHeight(200);
    m_stack->addWidget(loading);

    // Error.
    auto *err = new QWidget;
    err->setObjectName(QStringLiteral("questionnaireError"));
    auto *el = new QVBoxLayout(err);
    el->setSpacing(8);
    el->addStretch(1);
    el->addWidget(Icon::label(QStringLiteral("error_outline"), 48, Palette::colour(Palette::kRed), err), 0, Qt::AlignCenter);
    auto *failed = stepHeading(L10n::tr("Failed to load questionnaire"), err);
    failed->setAlignment(Qt::AlignCenter);
    el->addWidget(failed);
    m_errorText = stepNote(QString(), err);
    m_errorText->setObjectName(QStringLiteral("questionnaireErrorText"));
    m_errorText->setAlignment(Qt::AlignCenter);
    el->addWidget(m_errorText);
    auto *retryButton = new QPushButton(L10n::tr("Retry"), err);
    retryButton->setObjectName(QStringLiteral("questionnaireRetry"));
    retryButton->setAccessibleName(retryButton->text());
    retryButton->setFlat(true);
    retryButton->setIcon(QIcon(Icon::pixmap(QStringLiteral("refresh"), 18, Palette::colour(Palette::kEmerald), devicePixelRatioF())));
    retryButton->setStyleSheet(QStringLiteral("color: #10B981; font-weight: 600;"));
    connect(retryButton, &QPushButton::clicked, this, [this] { retry(); });
    el->addWidget(retryButton, 0, Qt::AlignCenter);
    el->addStretch(1);
    err->setMinimumHeight(240);
    m_stack->addWidget(err);

    // Questions.
    m_form = new QWidget;
    m_formLayout = new QVBoxLayout(m_form);
    m_formLayout->setContentsMargins(0, 0, 0, 0);
    m_formLayout->setSpacing(20);
    m_stack->addWidget(m_form);

    FlowPanelShell::Options o;
    o.title = L10n::tr("Questionnaire");
    o.stepLabel = m_inputs.stepLabel;
    o.step = m_inputs.step;
    o.total = m_inputs.total;
    o.subtitle = L10n::tr("A few questions so we can tailor the experience.");
    o.onBack = m_inputs.onBack;
    o.body = body;
    o.scroll = m_inputs.scroll;
    if (m_inputs.quickFill) {
        m_bolt = new QToolButton;
        m_bolt->setObjectName(QStringLiteral("questionnaireQuickFill"));
        m_bolt->setText(Icon::glyph(QStringLiteral("bolt")));
        m_bolt->setFont(Icon::font(20));
        m_bolt->setAutoRaise(true);
        m_bolt->setToolTip(L10n::tr("Fill with mock data"));
        m_bolt->setAccessibleName(L10n::tr("Fill with mock data"));
        connect(m_bolt, &QToolButton::clicked, this, [this] { _fillMockData(); });
        o.trailing = m_bolt;
    }
    m_footer = new FlowFooter(L10n::tr("Create Booking"), [this] { _submit(); });
    o.footer = m_footer;
    o.mobileHeightFactor = 0.75;
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new FlowPanelShell(std::move(o)));
    showState();
    // A QCoro task runs at once up to its first suspension, so the widgets it may touch have to
    // exist by now.
    AppStart::runDetached(_loadQuestionnaire());
}

// Hands unfinished answers to the owner. The fields can still be read here because the QWidget
// base deletes its children after this body has run. An empty snapshot causes no call.
QuestionnaireDrawer::~QuestionnaireDrawer()
{
    if (!m_inputs.onChange)
        return;
    const QMap<QString, QString> snapshot = partialAnswers();
    if (!snapshot.isEmpty())
        m_inputs.onChange(snapshot);
}

// Returns a copy of m_answers with the current text of each live field laid over it, so a field
// wins over a stored text. Fields in m_others are left out.
StepAnswers QuestionnaireDrawer::answerScores() const
{
    StepAnswers r = m_answers;
    for (auto it = m_texts.begin(); it != m_texts.end(); ++it)
        if (it.value())
            r.stepTexts.insert(it.key(), it.value()->toPlainText());
    return r;
}

// Null for an unknown id, a chip question or a field held in m_others.
QPlainTextEdit *QuestionnaireDrawer::textInput(const QString &id) const
{
    return m_texts.value(id).data();
}

QList<StepChip *> QuestionnaireDrawer::chips(const QString &id) const
{
    QList<StepChip *> out;
    for (const QPointer<StepChip> &c : m_chips.value(id))
        if (c)
            out << c.data();
    return out;
}

QMap<QString, QString> QuestionnaireDrawer::partialAnswers() const
{
    // The qualifier is needed: inside the class the plain name finds this method, which hides the
    // StepRules function.
    return StepRules::partialAnswers(m_questions, answerScores());
}

void QuestionnaireDrawer::retry()
{
    m_loading = true;
    // The success path of the load does not clear m_error, so a message left here would keep the
    // error page up after a good reply.
    m_error.reset();
    showState();
    AppStart::runDetached(_loadQuestionnaire());
}

// The drawer may be deleted while the reply is awaited, so after co_await the code goes through
// self and stops when it is null. If the request throws, m_questions and the existing fields stay
// as they were.
QCoro::Task<void> QuestionnaireDrawer::_loadQuestionnaire()
{
    QPointer<QuestionnaireDrawer> self(this);
    const std::optional<QString> type = m_inputs.engagementType;
    try {
        const QJsonObject reply = co_await ApiService::instance().getQuestionnaire(type);
        if (!self)
            co_return;
        const QList<Question> questionList = questionsOf(reply);
        // Texts typed before a reload stay; the initial answers fill the rest.
        StepAnswers r = self->answerScores();
        applyInitials(r, questionList, self->m_inputs.initial);
        // Answers and questions are stored before buildQuestions(), which reads both to create and
        // prefill the inputs.
        self->m_answers = r;
        self->m_questions = questionList;
        self->m_loading = false;
        self->buildQuestions();
        self->showState();
        // The keyboard that waited on the panel while the questions loaded goes to the
        // first of them.
        QTimer::singleShot(0, self, [self] {
            if (self)
                FocusKeeper::startIn(self);
        });
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        self->m_error = mensagemDeErro(e, ServiceMessage::asItStands);
        self->m_loading = false;
        self->showState();
    }
}

// Derives what is visible from m_loading and m_error, so call it after changing either. Loading
// outranks an error, and the footer stays hidden until the questions are ready.
void QuestionnaireDrawer::showState()
{
    const bool ready = !m_loading && !m_error;
    m_stack->setCurrentIndex(m_loading ? 0 : m_error ? 1 : 2);
    if (m_error)
        m_errorText->setText(*m_error);
    m_footer->setVisible(ready);
    if (m_bolt)
        m_bolt->setVisible(ready);
}

void QuestionnaireDrawer::buildQuestions()
{
    while (QLayoutItem *item = m_formLayout->takeAt(0)) {
        // Out of the tree at once (a finder must not see it), deleted once its own
        // signal, if any, has returned.
        if (QWidget *old = item->widget()) {
            old->hide();
            old->setParent(nullptr);
            old->deleteLater();
        }
        // takeAt() passes the item to the caller, and deleting it does not delete its widget. The
        // closing stretch has no widget.
        delete item;
    }
    // The old fields are still alive, since deleteLater() waits for the event loop, so their text
    // can be read here. This must happen before m_texts is cleared below.
    const StepAnswers keep = answerScores();
    for (auto it = m_others.begin(); it != m_others.end(); ++it)
        if (it.value())
            m_othersTexts.insert(it.key(), it.value()->toPlainText());
    m_texts.clear();
    m_others.clear();
    m_chips.clear();
    m_groups.clear();
    m_fields.clear();

    auto *info = new QFrame(m_form);
    info->setObjectName(QStringLiteral("questionnaireInfo"));
    const bool dark = Palette::isDarkTheme(this);
    info->setStyleSheet(dark ? QStringLiteral("QFrame#questionnaireInfo { background: rgba(59,130,246,0.12); border-radius: 10px; }")
                             : QStringLiteral("QFrame#questionnaireInfo { background: #EFF6FF; border-radius: 10px; }"));
    auto *il = new QHBoxLayout(info);
    il->setContentsMargins(12, 10, 12, 10);
    il->addWidget(Icon::label(QStringLiteral("info_outline"), 20, Palette::colour(Palette::kBlue), info), 0, Qt::AlignTop);
    auto *infoText = stepNote(L10n::tr("Please answer these questions to help us prepare a tailored experience for you."), info);
    il->addWidget(infoText, 1);
    m_formLayout->addWidget(info);

    int n = 1;
    for (const Question &p : std::as_const(m_questions)) {
        auto *block = new QWidget(m_form);
        block->setObjectName(QStringLiteral("question_") + p.id);
        auto *bl = new QVBoxLayout(block);
        bl->setContentsMargins(0, 0, 0, 0);
        bl->setSpacing(4);
        auto *title = new QLabel(block);
        title->setTextFormat(Qt::PlainText); // the service's question
        // The two-argument arg() replaces both remaining places in one pass, so a question that
        // itself contains %3 stays as written. A required first question "Diet?" becomes "1. Diet?
        // *".
        title->setText(QStringLiteral("%1. %2%3").arg(n++).arg(p.question, p.required ? QStringLiteral(" *") : QString()));
        title->setObjectName(QStringLiteral("questionTitle"));
        title->setWordWrap(true);
        QFont f = title->font();
        f.setPixelSize(14);
        f.setWeight(QFont::Medium);
        title->setFont(f);
        bl->addWidget(title);
        if (p.helpText) {
            auto *help = stepNote(*p.helpText, block);
            help->setStyleSheet(QStringLiteral("font-size: 12px;"));
            bl->addWidget(help);
        }
        bl->addSpacing(4);
        // Must precede _buildInputForType(), which fills the new field from m_answers.stepTexts.
        if (p.type == kText) {
            // Re-created fields keep what was typed.
            m_answers.stepTexts.insert(p.id, keep.stepTexts.value(p.id));
        }
        bl->addWidget(_buildInputForType(p));
        m_formLayout->addWidget(block);
    }
    m_formLayout->addStretch(1);
    // The questions are made after the footer: "Create Booking" follows the last of them
    // in Tab order. An answer of a one-choice group that is not its Tab stop now may
    // become it later, so it counts too (it still takes a click's focus).
    QWidget *last = nullptr;
    // The focus chain is a ring through the window, so the walk ends on returning to m_form. The
    // last descendant that accepts focus wins.
    for (QWidget *w = m_form->nextInFocusChain(); w && w != m_form; w = w->nextInFocusChain())
        if (m_form->isAncestorOf(w) && w->focusPolicy() != Qt::NoFocus)
            last = w;
    // setTabOrder() needs both widgets in one window. Without a focusable input, last is null and
    // the order is left alone.
    if (last && last->window() == m_footer->button()->window())
        QWidget::setTabOrder(last, m_footer->button());
}

// Creates the input for one question and registers it under the question's id, which is how
// answerScores(), refreshChips() and _submit() find it later. The caller puts the returned widget
// into a layout.
QWidget *QuestionnaireDrawer::_buildInputForType(const Question &p)
{
    const QString hint = p.placeholder.value_or(L10n::tr("Your answer..."));
    if (p.type == kText) {
        QPlainTextEdit *e = answerField(p.id, hint);
        e->setPlainText(m_answers.stepTexts.value(p.id));
        e->setAccessibleName(p.question);
        m_texts.insert(p.id, e);
        auto *f = new StepField(QString(), e);
        f->caption()->hide();
        m_fields.insert(p.id, f);
        return f;
    }
    if (p.type == kYesNo || p.type == kSingle || p.type == kMultiple) {
        auto *w = new QWidget;
        auto *grid = new StepFlowLayout(w);
        // Yes and No are shown as the service writes them, in every language.
        const QStringList options = p.type == kYesNo ? QStringList{QStringLiteral("Yes"), QStringLiteral("No")} : p.options;
        QList<QPointer<StepChip>> list;
        for (int i = 0; i < options.size(); ++i) {
            auto *chip = new StepChip(options[i], QString(), w);
            chip->setObjectName(QStringLiteral("choice_") + p.id);
            chip->setAccessibleName(p.question + QStringLiteral(": ") + options[i]);
            // One answer of a single choice (a radio button), or one of several that add
            // up (a check box).
            KeyboardAccess::setChoiceRole(chip, p.type == kMultiple ? QAccessible::CheckBox : QAccessible::RadioButton);
            // Copied for the click handler, because p refers into m_questions, which a later load
            // replaces.
            const QString id = p.id;
            const QString type = p.type;
            const QString option = options[i];
            connect(chip, &StepChip::clicked, this, [this, id, type, option] {
                if (type == kYesNo)
                    m_answers.yesNo.insert(id, option == u"Yes");
                else if (type == kSingle)
                    m_answers.unique.insert(id, option);
                else {
                    // operator[] creates the list on the first click. Further clicks toggle: A, B,
                    // A leaves just B, and the order of clicking is kept.
                    QStringList &chosen = m_answers.multiple[id];
                    if (chosen.contains(option))
                        chosen.removeAll(option);
                    else
                        chosen << option;
                }
                refreshChips(id);
            });
            grid->addWidget(chip);
            list << chip;
        }
        // Registered before refreshChips() below, which finds the chips and their group through
        // these maps.
        m_chips.insert(p.id, list);
        if (p.type != kMultiple) {
            // One answer of several: the answers are one Tab stop and the arrows take the
            // one they reach, as in any radio group; an answer is only kept here until
            // "Create Booking". Answers that add up stay a Tab stop each.
            auto *keys = new RovingFocus(w);
            keys->setItems(QList<QWidget *>(list.begin(), list.end()));
            keys->setChoosesOnMove(true);
            m_groups.insert(p.id, keys);
        }
        refreshChips(p.id);
        return w;
    }
    // A kind of question this client does not know: a free field that is kept but
    // never sent.
    QPlainTextEdit *e = answerField(p.id, hint);
    e->setPlainText(m_othersTexts.value(p.id));
    // Kept apart from m_texts so that answerScores() does not pick this text up.
    m_others.insert(p.id, e);
    e->setAccessibleName(p.question);
    return e;
}

// Sets the marks of one question from m_answers, which holds the truth; the marks are not read
// back. An id missing from m_questions changes nothing.
void QuestionnaireDrawer::refreshChips(const QString &id)
{
    const auto it = std::find_if(m_questions.begin(), m_questions.end(), [&](const Question &p) { return p.id == id; });
    if (it == m_questions.end())
        return;
    // Used for one-answer questions; multiple choice has no entry in m_groups, so its value is
    // ignored.
    StepChip *marked = nullptr;
    for (StepChip *chip : chips(id)) {
        const QString option = chip->option();
        bool on = false;
        if (it->type == kYesNo) {
            const auto v = m_answers.yesNo.value(id);
            // No answer marks neither chip. With a stored false, "Yes" compares false with true
            // and stays off, while "No" compares false with false and is marked.
            on = v.has_value() && *v == (option == u"Yes");
        } else if (it->type == kSingle) {
            on = m_answers.unique.value(id) == option;
        } else {
            on = m_answers.multiple.value(id).contains(option);
        }
        chip->setMarked(on);
        if (on)
            marked = chip;
    }
    // Tab comes back to the chosen answer, restored or filled in included.
    if (RovingFocus *keys = m_groups.value(id))
        keys->setStop(marked);
}

void QuestionnaireDrawer::setSubmitting(bool on)
{
    m_submitting = on;
    m_footer->setBusy(on);
}

void QuestionnaireDrawer::_submit()
{
    // Returns before the guard below exists, so a nested call cannot clear the busy state of the
    // running one.
    if (m_submitting)
        return;
    setSubmitting(true);
    QPointer<QuestionnaireDrawer> self(this);
    // Every way out clears the busy state: a failed check included, so the button never
    // keeps spinning after an error toast.
    struct Clear
    {
        // Refers to self, which is declared earlier and so outlives this object. It turns null if
        // onSubmit deletes the drawer, and the reset is skipped.
        QPointer<QuestionnaireDrawer> &s;
        ~Clear()
        {
            if (s)
                s->setSubmitting(false);
        }
    } clear{self};

    const StepAnswers r = answerScores();
    // Sets or clears the error on each text field, so an old mark goes once the question is
    // answered. Blanks trim to nothing and count as missing. Choice questions have no StepField
    // and are passed over.
    for (const Question &p : std::as_const(m_questions))
        if (StepField *f = m_fields.value(p.id))
            f->setError(p.required && r.stepTexts.value(p.id).trimmed().isEmpty() ? L10n::tr("This question is required")
                                                                                 : QString());
    if (const auto missing = firstMissing(m_questions, r)) {
        const QString text = missing->messageArgument ? L10n::trArgs(missing->message, {*missing->messageArgument}) : L10n::tr(missing->message);
        ToastNotification::show(this, text, ToastType::error);
        return;
    }
    if (m_inputs.onSubmit)
        m_inputs.onSubmit(finalAnswers(m_questions, r));
}

void QuestionnaireDrawer::_fillMockData()
{
    StepAnswers r = answerScores();
    applySample(r, m_questions, answersSample(m_inputs.engagementType, randomDraw(3)));
    // Stored before the chips are refreshed, since refreshChips() reads m_answers. The fields need
    // the new text too, or answerScores() would lay their old content over the sample.
    m_answers = r;
    for (auto it = m_texts.begin(); it != m_texts.end(); ++it)
        if (it.value())
            it.value()->setPlainText(r.stepTexts.value(it.key()));
    for (auto it = m_chips.begin(); it != m_chips.end(); ++it)
        refreshChips(it.key());
    ToastNotification::show(this, L10n::tr("Questionnaire filled"), ToastType::success, 1s);
}
