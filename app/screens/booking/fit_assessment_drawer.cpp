/*
 * Takes the user through a short scored questionnaire about a client, ending in a verdict that
 * lets them continue or start over. The drawer holds the answers, the question index, the industry
 * and the result; its steps change these and call refreshNow(), which redraws the question area. A
 * click on an option reaches _responder(), which records it, pauses, moves on and, after the last
 * question, has scoreAnswers() fetch the verdict for FitResultPanel. Continue leads through
 * _continuar() to save(), which hands the saved result to the owner. Until then deliverPartial()
 * passes on unfinished work, and the coroutines check that the drawer still exists after waiting.
 */
#include "screens/booking/fit_assessment_drawer.h"
#include "widgets/common/spinner.h"

#include "app_start.h"
#include "l10n/l10n.h"
#include "l10n/letter_spacing.h"
#include "services/api_service.h"
#include "services/booking/verticals.h"
#include "utils/error_message.h"
#include "utils/session_end.h"
#include "widgets/booking/fit_result_reveal.h"
#include "widgets/common/overlay_end.h"
#include "widgets/booking/flow_panel_shell.h"
#include "widgets/booking/flow_primary_button.h"
#include "widgets/common/adaptive_panel.h"
#include "widgets/common/adaptive_panel_modal.h"
#include "widgets/common/motion_pause.h"
#include "widgets/common/cross_fade.h"
#include "widgets/common/focus_keeper.h"
#include "widgets/common/keyboard_access.h"
#include "widgets/common/icon.h"
#include "widgets/common/palette_colors.h"
#include "widgets/common/plain_text.h"
#include "widgets/common/roving_focus.h"
#include "widgets/common/toast_notification.h"
#include "widgets/common/value_transition.h"
#include "widgets/common/wrap_layout.h"
#include "widgets/sign_in/sign_in_widgets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoroSignal>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <array>

namespace {

const QColor kFitGreen = Palette::colour(Palette::kEmerald);

// The step's inset inside its scroll area: even on a wide window; on a narrow window's
// sheet less at the top, where the drag handle already stands above it.
QMargins fitBodyInset(bool narrow)
{
    // The order is left, top, right, bottom, so the narrow sheet differs from its own other sides
    // only at the top: 8 against 20.
    return narrow ? QMargins(20, 8, 20, 20) : QMargins(24, 24, 24, 24);
}

// The flow panel gives every label of its body the theme's text colour through a
// style sheet, which outranks a palette; a label's own sheet outranks the body's, so
// the step's colours are set there too (the palette serves what reads it directly).
void setTextColour(QLabel *l, const QColor &colour)
{
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, colour);
    l->setPalette(pal);
    // The sheet is written anew with every call, so a label coloured here must not carry other
    // style rules of its own: they would be replaced. Widgets with further rules, such as the
    // question badge, set their whole sheet after this call.
    l->setStyleSheet(QStringLiteral("QLabel { color: rgba(%1, %2, %3, %4); }")
                         .arg(colour.red())
                         .arg(colour.green())
                         .arg(colour.blue())
                         .arg(colour.alpha()));
}

// Makes a label in the step's look, with the size given in pixels. `wrap` is switched off for
// short texts such as numbers and badges, which should keep to one line. Callers that need more
// (spacing, italics) read the font back, change it and set it again.
QLabel *textLabel(const QString &s, double px, int weight, const QColor &colour, QWidget *parent, bool wrap = true)
{
    auto *l = new QLabel(parent);
    // Organisation names and verdicts come from the service: never markup.
    l->setTextFormat(Qt::PlainText);
    l->setText(s);
    QFont f = l->font();
    // Pixels become points at 96 dpi, where a point is 4/3 of a pixel: 12 px gives 9 pt, 30 px
    // gives 22.5 pt.
    f.setPointSizeF(px * 0.75);
    f.setWeight(QFont::Weight(weight));
    l->setFont(f);
    l->setWordWrap(wrap);
    setTextColour(l, colour);
    return l;
}

QColor primary(const QWidget *w)
{
    return Palette::isDarkTheme(w) ? QColor(Qt::white) : QColor(0x11, 0x18, 0x27);
}

// The quieter text colour for the theme `w` has at the moment of the call. Labels take it once, as
// they are built; FitProgress asks again at each paint.
QColor secondary(const QWidget *w)
{
    return Palette::isDarkTheme(w) ? Palette::colour(Palette::kSoftText) : QColor(0x6B, 0x72, 0x80);
}

// A caption: upper case, small, bold, spaced.
QLabel *captionLabel(const QString &s, QWidget *parent)
{
    // Upper-cased before the label is made, so the spacing below is worked out from the text as it
    // is shown, and the accessible text is the same as the visible one.
    QLabel *l = textLabel(s.toUpper(), 11, QFont::Bold, secondary(parent), parent);
    QFont f = l->font();
    f.setLetterSpacing(QFont::AbsoluteSpacing, LetterSpacing::forText(l->text(), 1.2));
    l->setFont(f);
    return l;
}

} // namespace

// ---- pieces --------------------------------------------------------------------------

// Five segments: the first N green, N the number of answers given.
class FitProgress : public QWidget
{
public:
    explicit FitProgress(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("fitProgress"));
        setFixedHeight(18);
    }
    static inline constexpr int kColourMs = 240;

    // Takes the number of answers and the question's position counted from 1; the two differ on
    // purpose. On the third question with two answers, set(2, 3) shows two green segments beside
    // "3 / 5", and once the third is answered set(3, 3) turns another segment green while the
    // count stays.
    void set(int answered, int current)
    {
        m_answered = answered;
        m_current = current;
        setAccessibleName(L10n::trArgs("%s / %s", {m_current, FitRules::kQuestions}));
        // A segment that turns green (or back) blends over 240 ms.
        for (int i = 0; i < 5; ++i) {
            const double to = i < m_answered ? 1.0 : 0.0;
            if (m_colours[i] == to)
                continue;
            // A segment caught in mid-blend starts again from the value it shows now: one stopped
            // at 0.4 on its way to green goes back from 0.4 instead of jumping to 1 first.
            if (m_animations[i])
                m_animations[i]->stop();
            QPointer<FitProgress> self(this);
            m_animations[i] = Motion::run(this, kColourMs, m_colours[i], to, Motion::easeOutCubic(), [self, i](double v) {
                if (self) {
                    self->m_colours[i] = v;
                    self->update();
                }
            });
        }
        // The count may have changed with no segment changing colour, as when going back a
        // question, so a repaint is asked for even if no animation was started.
        update();
    }
    double colour(int i) const { return m_colours[i]; }
    QString countText() const { return L10n::trArgs("%s / %s", {m_current, FitRules::kQuestions}); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QFont f = font();
        f.setPointSizeF(12 * 0.75);
        f.setBold(true);
        p.setFont(f);
        const QString count = countText();
        // The count is drawn flush right in this width, so the extra 12 pixels become the gap
        // between the last segment and the text.
        const int tw = QFontMetrics(f).horizontalAdvance(count) + 12;
        // Five segments share what is left after the count and the four gaps of 6. With a width of
        // 400 and 40 for the count, each is (400 - 40 - 24) / 5 = 67.2 wide; the last starts at 4
        // * 73.2 = 292.8 and ends at 360, where the count's space begins.
        const double w = (width() - tw - 4 * 6) / 5.0;
        const QColor faint = Palette::isDarkTheme(this) ? QColor(255, 255, 255, 26) : QColor(0, 0, 0, 20);
        for (int i = 0; i < 5; ++i) {
            const double k = std::clamp(m_colours[i], 0.0, 1.0);
            // Opacity is blended along with the colour, since the resting grey is nearly
            // transparent while the green is solid. At 0 this is the faint grey, at 1 the full
            // green.
            const QColor c = QColor::fromRgbF(faint.redF() + (kFitGreen.redF() - faint.redF()) * k,
                                              faint.greenF() + (kFitGreen.greenF() - faint.greenF()) * k,
                                              faint.blueF() + (kFitGreen.blueF() - faint.blueF()) * k,
                                              faint.alphaF() + (kFitGreen.alphaF() - faint.alphaF()) * k);
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            p.drawRoundedRect(QRectF(i * (w + 6), height() / 2.0 - 2, w, 4), 2, 2);
        }
        p.setPen(secondary(this));
        p.drawText(QRect(width() - tw, 0, tw, height()), Qt::AlignRight | Qt::AlignVCenter, count);
    }

private:
    int m_answered = 0;
    int m_current = 1;
    std::array<double, 5> m_colours{};
    // Weak pointers, so a finished animation that has been deleted reads as null and set() does
    // not stop it again.
    std::array<QPointer<QVariantAnimation>, 5> m_animations;
};

// One answer of a question: the score in a small square and the option's text. Being
// picked (or no longer) blends its border, fill and badge over 140 ms.
class FitOptionRow : public QAbstractButton
{
public:
    static inline constexpr int kMarkMs = 140;

    // Builds the row in its final state: a row created as picked starts with its mark at 1 and
    // shows no blend. The two labels are laid out as children, while the border, fill and badge
    // square behind them are drawn by paintEvent().
    FitOptionRow(int score, const QString &text, bool selected, QWidget *parent)
        : QAbstractButton(parent)
        , m_selected(selected)
    {
        setObjectName(QStringLiteral("fitOption%1").arg(score));
        setCursor(Qt::PointingHandCursor);
        setText(text);
        setAccessibleName(QStringLiteral("%1. %2").arg(score).arg(text));
        setCheckable(true);
        setChecked(selected);
        // A button keeps its natural width as a minimum; a row wraps its text instead,
        // so a narrow sheet never scrolls sideways.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // Tells the layout to ask heightForWidth(), so a row whose text wraps to two lines gets
        // the height for them. The overrides below answer from the row's own layout, which knows
        // both the badge and the wrapped label.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(12, 10, 12, 10);
        row->setSpacing(12);
        m_badge = textLabel(QString::number(score), 13, QFont::Bold, secondary(parent), this, false);
        m_badge->setAlignment(Qt::AlignCenter);
        m_badge->setFixedSize(26, 26);
        m_label = textLabel(text, 13.5, selected ? QFont::DemiBold : QFont::Normal, primary(parent), this);
        // The labels cover most of the row; passing the mouse through them makes presses and the
        // hover state belong to the button itself.
        for (QWidget *w : {static_cast<QWidget *>(m_badge), static_cast<QWidget *>(m_label)})
            w->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(m_badge, 0, Qt::AlignTop);
        row->addWidget(m_label, 1);
        // The blend holds the row's picked look as a number from 0 to 1 and calls paintMark() as
        // it moves. It is created after the badge, because paintMark() colours that label.
        m_mark = new ValueTransition(this, kMarkMs, Motion::easeOutCubic(), [this](double) { paintMark(); },
                                      selected ? 1.0 : 0.0);
        // Gives the badge its starting text colour. It has to come after `m_mark` is assigned, as
        // paintMark() reads the value from it.
        paintMark();
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override { return layout()->heightForWidth(w); }
    QSize sizeHint() const override { return layout()->sizeHint(); }
    QSize minimumSizeHint() const override { return layout()->minimumSize(); }

    // Picked or not; the change blends in.
    void setSelected(bool selected)
    {
        if (selected == m_selected)
            return;
        m_selected = selected;
        setChecked(selected);
        // The text's weight has no steps in between, so it switches at once while the colours take
        // 140 ms to follow.
        QFont f = m_label->font();
        f.setWeight(selected ? QFont::DemiBold : QFont::Normal);
        m_label->setFont(f);
        m_mark->goTo(selected ? 1.0 : 0.0);
    }
    bool selectedArea() const { return m_selected; }
    // How far the picked look has come in (0 none, 1 all).
    const ValueTransition *checkMark() const { return m_mark; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool dark = Palette::isDarkTheme(this);
        const double t = std::clamp(m_mark->valor(), 0.0, 1.0);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // The border before any green is mixed in: half-strength emerald under the mouse,
        // otherwise the theme's grey. On a fully picked row the mix below ends in the plain green,
        // so hovering no longer changes it.
        const QColor resting = underMouse() ? Palette::colour(Palette::kEmerald, 0.5) : (dark ? Palette::colour(Palette::kBorder) : QColor(0xE5, 0xE7, 0xEB));
        // The border thickens along with the blend, from 1 at rest to 1.5 when picked; halfway
        // through it is 1.25 wide.
        p.setPen(QPen(mixColours(resting, kFitGreen, t), 1 + 0.5 * t));
        p.setBrush(Palette::colour(Palette::kEmerald, 0.10 * t));
        p.drawRoundedRect(r, 10, 10);
        const QRectF b = QRectF(m_badge->geometry()).adjusted(0.5, 0.5, -0.5, -0.5);
        QColor line = dark ? Palette::colour(Palette::kBorder) : QColor(0xD1, 0xD5, 0xDB);
        // The badge's grey outline fades out as its green fill fades in: at t = 0.25 the outline
        // keeps three quarters of its opacity and the fill has one quarter. Once t reaches 1 the
        // pen is dropped altogether.
        line.setAlphaF(line.alphaF() * (1 - t));
        p.setPen(t < 1 ? QPen(line, 1) : QPen(Qt::NoPen));
        p.setBrush(Palette::colour(Palette::kEmerald, t));
        p.drawRoundedRect(b, 6, 6);
        if (hasFocus()) {
            p.setPen(QPen(Palette::colour(Palette::kEmerald, 0.8), 1, Qt::DotLine));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(r.adjusted(2, 2, -2, -2), 8, 8);
        }
    }
    // paintEvent() reads underMouse() to choose the border, so entering and leaving must each ask
    // for a repaint.
    void enterEvent(QEnterEvent *e) override { update(); QAbstractButton::enterEvent(e); }
    void leaveEvent(QEvent *e) override { update(); QAbstractButton::leaveEvent(e); }

private:
    // A straight mix of each channel, opacity included: t = 0 gives `a`, t = 1 gives `b`. The
    // callers clamp t to 0..1 first, which keeps the channels inside the range fromRgbF() accepts.
    static QColor mixColours(const QColor &a, const QColor &b, double t)
    {
        return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                                a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
    }
    // Runs on each step of the blend. The badge's number is a label with its own style sheet, so
    // its colour has to be set there; the rest of the row is redrawn by paintEvent() from the same
    // value.
    void paintMark()
    {
        setTextColour(m_badge, mixColours(secondary(parentWidget()), Qt::white, std::clamp(m_mark->valor(), 0.0, 1.0)));
        update();
    }

    bool m_selected;
    QLabel *m_badge;
    QLabel *m_label;
    ValueTransition *m_mark = nullptr;
};

// A card with a border that can turn green and thicker.
class FitCardFrame : public QWidget
{
public:
    // `alpha` is the border's opacity and `tint` the fill's, both in the accent colour. A zero
    // does not mean invisible: it falls back to the theme's neutral border or card surface. A
    // question card starts as (0, 0, 1), which is a plain grey-bordered card.
    FitCardFrame(QRgb accent, double alpha, double tint, double width, QWidget *parent = nullptr)
        : QWidget(parent), m_accent(accent), m_alpha(alpha), m_tint(tint), m_width(width)
    {
    }
    void setBorder(double alpha, double width)
    {
        m_alpha = alpha;
        m_width = width;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool dark = Palette::isDarkTheme(this);
        // A pen is centred on the line it draws, so the rectangle is pulled in by half the pen's
        // width; otherwise the outer half of the border would be cut off at the widget's edge.
        const QRectF r = QRectF(rect()).adjusted(m_width / 2, m_width / 2, -m_width / 2, -m_width / 2);
        // Light themes get the tint at 70 percent: a tint of 0.10 is drawn at 0.10 on dark and at
        // 0.07 on light.
        p.setBrush(m_tint > 0 ? Palette::colour(m_accent, dark ? m_tint : m_tint * 0.7)
                              : (dark ? Palette::colour(Palette::kSurface) : QColor(Qt::white)));
        p.setPen(QPen(m_alpha > 0 ? Palette::colour(m_accent, m_alpha) : (dark ? Palette::colour(Palette::kBorder) : QColor(0xE5, 0xE7, 0xEB)), m_width));
        p.drawRoundedRect(r, 16, 16);
    }

private:
    QRgb m_accent;
    double m_alpha;
    double m_tint;
    double m_width;
};

// One question: its number (a check once answered), the question and its explanation,
// and the five options. An answer changes the card in place, so the options blend from
// one pick to the next instead of the card being drawn anew.
class FitQuestionCard : public FitCardFrame
{
public:
    // `itemIndex` counts from 0 and `answer` is empty for a question not yet answered. The card
    // does not keep the answer it is given by a click: it reports the score through
    // `answerQuestion`, and the drawer comes back with setAnswer().
    FitQuestionCard(const FitQuestion &q, int itemIndex, std::optional<int> answer, std::function<void(int)> answerQuestion,
                    QWidget *parent)
        : FitCardFrame(Palette::kEmerald, 0, 0, 1, parent)
        , m_index(itemIndex)
    {
        // refreshNow() compares this name with the one it builds from the current index to tell
        // whether the right question is already on show. The two formats must stay the same, or
        // the card would be rebuilt on each answer instead of changing in place.
        setObjectName(QStringLiteral("pergunta-%1").arg(itemIndex));
        auto *col = new QVBoxLayout(this);
        col->setContentsMargins(16, 16, 16, 16);
        col->setSpacing(10);
        m_top = new QHBoxLayout;
        m_top->setSpacing(12);
        auto *words = new QVBoxLayout;
        words->setSpacing(4);
        QLabel *question = textLabel(L10n::tr(QString::fromUtf8(q.question)), 15.5, QFont::Bold, primary(parent), this);
        question->setObjectName(QStringLiteral("fitQuestionText"));
        words->addWidget(question);
        words->addWidget(textLabel(L10n::tr(QString::fromUtf8(q.explanation)), 12.5, QFont::Normal, secondary(parent), this));
        m_top->addLayout(words, 1);
        col->addLayout(m_top);
        for (const FitOption &opt : q.options) {
            // The object name made from the score is how setAnswer(), optionMark() and
            // refreshNow() find a row again, so scores have to be distinct within a question.
            auto *row = new FitOptionRow(opt.score, L10n::tr(QString::fromUtf8(opt.text)), answer == opt.score, this);
            // One answer per question: a radio button, and the question is said with
            // it, as the keyboard reaches the answers before the question's text.
            KeyboardAccess::setChoiceRole(row, QAccessible::RadioButton);
            row->setAccessibleDescription(question->text());
            // Copied for the click handler, which runs long after this loop variable is gone.
            const int score = opt.score;
            connect(row, &QAbstractButton::clicked, this, [answerQuestion, score] {
                if (answerQuestion)
                    answerQuestion(score);
            });
            col->addWidget(row);
            m_options << row;
        }
        // The answers are one Tab stop, walked by the arrows. An answer moves on to the
        // next question (the last one sends the answers to be scored), so the arrows only
        // walk them and Space or Enter picks one.
        m_keys = new RovingFocus(this);
        m_keys->setItems(QList<QWidget *>(m_options.begin(), m_options.end()));
        // Last on purpose: it walks the rows and sets the Tab stop, so both must exist. With no
        // badge made yet, this call also creates the first one.
        setAnswer(answer);
    }

    // Where Tab enters the answers: the picked one, else the first.
    QWidget *entry() const { return m_keys->stop(); }

    // Brings the whole card in line with one answer, or with none: the border turns green and
    // thicker, the rows are told whether they are picked, the Tab stop moves and the badge changes
    // if needed. Rows already in the right state return early, so changing from 2 to 4 blends just
    // those two.
    void setAnswer(std::optional<int> answer)
    {
        const bool answered = answer.has_value();
        setBorder(answered ? 1.0 : 0, answered ? 1.5 : 1);
        FitOptionRow *picked = nullptr;
        for (FitOptionRow *row : std::as_const(m_options)) {
            const bool on = answer && row->objectName() == QStringLiteral("fitOption%1").arg(*answer);
            row->setSelected(on);
            if (on)
                picked = row;
        }
        m_keys->setStop(picked);
        // The badge shows whether there is an answer, not which one. Changing a pick keeps the
        // check mark as it is; a new badge is made on the first call and when the question gains
        // or loses its answer.
        if (m_badge && m_answeredShown == answered)
            return;
        m_answeredShown = answered;
        if (m_badge) {
            // The number and the check are different labels, so the old one is taken out and
            // replaced. It is hidden straight away because deleteLater() leaves it alive until
            // control is back in the event loop, where it would otherwise show beside its
            // successor.
            m_top->removeWidget(m_badge);
            m_badge->hide();
            m_badge->deleteLater();
        }
        m_badge = answered ? Icon::label(QStringLiteral("check"), 16, Qt::white, this)
                           : textLabel(QString::number(m_index + 1), 13, QFont::Bold, kFitGreen, this, false);
        m_badge->setObjectName(QStringLiteral("fitQuestionBadge"));
        m_badge->setFixedSize(28, 28);
        m_badge->setAlignment(Qt::AlignCenter);
        // The radius is half of the fixed 28 pixels, which makes the badge a circle. This sheet
        // replaces the one textLabel() set, so it has to name the text colour as well.
        m_badge->setStyleSheet(answered ? QStringLiteral("background: #10B981; border-radius: 14px; color: white;")
                                        : QStringLiteral("background: rgba(16,185,129,0.14); border-radius: 14px; color: #10B981;"));
        // Position 0 puts the new badge back in front of the question's words, where the old one
        // stood.
        m_top->insertWidget(0, m_badge, 0, Qt::AlignTop);
        m_badge->show();
    }

private:
    int m_index;
    QHBoxLayout *m_top = nullptr;
    QLabel *m_badge = nullptr;
    // Which kind of badge is on show; it says nothing until `m_badge` exists, which is why
    // setAnswer() tests the pointer first.
    bool m_answeredShown = false;
    QList<FitOptionRow *> m_options;
    RovingFocus *m_keys = nullptr;
};

// ---- result panel --------------------------------------------------------------------

FitResultPanel::FitResultPanel(const QJsonObject &reply, std::function<void()> onContinue,
                               std::function<void()> onRestart, QWidget *parent)
    : QWidget(parent)
    , m_sceneData(FitRules::fitPanel(reply))
{
    setObjectName(QStringLiteral("fitResultPanel"));
    // The reply has been turned into display data once, in the initialiser, and what follows reads
    // from there. `canProceed` splits the panel in two: a cleared client gets the green note,
    // Continue and a quiet "Answer again", a blocked one gets the blocking note and a prominent
    // "Start over".
    const FitRules::FitPanel &d = m_sceneData;
    const QColor colour = Palette::colour(d.colour);
    const bool dark = Palette::isDarkTheme(parent);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    // Header band.
    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("fitResultHeader"));
    header->setAutoFillBackground(false);
    auto *hrow = new QHBoxLayout(header);
    hrow->setContentsMargins(18, 16, 18, 16);
    hrow->setSpacing(12);
    QLabel *icon = Icon::label(d.icon, 28, colour, header);
    icon->setObjectName(QStringLiteral("fitResultIcon"));
    // The verdict is otherwise carried by the icon's shape and colour, so the icon is given a name
    // to be read out; without a call sign it falls back to a general one.
    icon->setAccessibleName(d.callSign.isEmpty() ? L10n::tr("Fit assessment result") : d.callSign);
    hrow->addWidget(icon, 0, Qt::AlignTop);
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    QLabel *call = textLabel(d.callSign, 18, QFont::Black, colour, header);
    call->setObjectName(QStringLiteral("fitResultCallSign"));
    QFont cf = call->font();
    cf.setLetterSpacing(QFont::AbsoluteSpacing, LetterSpacing::forText(call->text(), 1.0));
    call->setFont(cf);
    QLabel *headline = textLabel(L10n::tr(d.headline), 13.5, QFont::DemiBold, primary(parent), header);
    headline->setObjectName(QStringLiteral("fitResultHeadline"));
    names->addWidget(call);
    names->addWidget(headline);
    hrow->addLayout(names, 1);
    auto *score = new QVBoxLayout;
    score->setSpacing(0);
    QLabel *total = textLabel(QString::number(d.total), 30, QFont::Black, colour, header, false);
    total->setObjectName(QStringLiteral("fitResultTotal"));
    total->setAlignment(Qt::AlignRight);
    QLabel *of = textLabel(L10n::tr("of 25"), 11.5, QFont::DemiBold, secondary(parent), header, false);
    of->setAlignment(Qt::AlignRight);
    score->addWidget(total);
    score->addWidget(of);
    hrow->addLayout(score);
    auto *band = new FitCardFrame(d.colour, 0, dark ? 0.14 : 0.14, 0, this);
    auto *bandLayout = new QVBoxLayout(band);
    bandLayout->setContentsMargins(0, 0, 0, 0);
    bandLayout->addWidget(header);
    col->addWidget(band);

    auto *body = new QWidget(this);
    auto *b = new QVBoxLayout(body);
    b->setContentsMargins(18, 16, 18, 18);
    b->setSpacing(10);
    b->addWidget(captionLabel(L10n::tr("Recommended Orvela path"), body));
    QLabel *path = textLabel(L10n::tr(d.path), 15, QFont::Bold, primary(parent), body);
    path->setObjectName(QStringLiteral("fitResultPath"));
    b->addWidget(path);
    QLabel *bodyText = textLabel(L10n::tr(d.body), 13, QFont::Normal, secondary(parent), body);
    bodyText->setObjectName(QStringLiteral("fitResultBody"));
    b->addWidget(bodyText);

    if (d.canProceed) {
        auto *note = new FitCardFrame(Palette::kEmerald, 0.35, 0.10, 1, body);
        note->setObjectName(QStringLiteral("fitClearedNote"));
        auto *nr = new QHBoxLayout(note);
        nr->setContentsMargins(12, 10, 12, 10);
        nr->setSpacing(10);
        nr->addWidget(Icon::label(QStringLiteral("lock_open"), 18, kFitGreen, note), 0, Qt::AlignTop);
        nr->addWidget(textLabel(L10n::tr("Cleared to book. Orvela Visit, Innovation Exchange and Hackathon are all open — the path above is a recommendation, not a limit."),
                            12.5, QFont::Normal, primary(parent), note), 1);
        b->addSpacing(4);
        b->addWidget(note);
    }

    b->addSpacing(6);
    b->addWidget(captionLabel(L10n::tr("Scores by dimension"), body));
    auto *chips = new QWidget(body);
    auto *wrap = new WrapLayout(chips, 8, 8);
    for (int i = 0; i < FitRules::kQuestions; ++i) {
        const FitQuestion &q = FitRules::questionList()[i];
        // Scores and questions are matched by position, so `scores` must hold an entry for each
        // question in the order of questionList().
        const int dimensionScore = d.scores[i];
        const QRgb c = FitRules::noteColour(dimensionScore);
        auto *chip = new FitCardFrame(c, 0.45, 0.08, 1, chips);
        chip->setObjectName(QStringLiteral("fitDimension_") + q.keyText());
        chip->setAccessibleName(QStringLiteral("%1: %2").arg(L10n::tr(QString::fromLatin1(q.label))).arg(dimensionScore));
        chip->setProperty("nota", dimensionScore);
        chip->setProperty("cor", QVariant::fromValue(quint32(c)));
        auto *cr = new QHBoxLayout(chip);
        cr->setContentsMargins(10, 6, 12, 6);
        cr->setSpacing(6);
        cr->addWidget(Icon::label(QString::fromLatin1(q.icon), 15, Palette::colour(c), chip));
        cr->addWidget(textLabel(L10n::tr(QString::fromLatin1(q.label)), 12.5, QFont::Medium, primary(parent), chip, false));
        cr->addWidget(textLabel(QString::number(dimensionScore), 13, QFont::Bold, Palette::colour(c), chip, false));
        wrap->addWidget(chip);
    }
    b->addWidget(chips);

    if (!d.nextMoves.isEmpty()) {
        b->addSpacing(6);
        b->addWidget(captionLabel(L10n::tr("Next moves"), body));
        // The moves are numbered in the order they come, counting from 1 for the reader. The
        // number is a label of its own, so a move that wraps stays indented beside it.
        for (int i = 0; i < d.nextMoves.size(); ++i) {
            auto *row = new QHBoxLayout;
            row->setSpacing(8);
            QLabel *n = textLabel(QStringLiteral("%1.").arg(i + 1), 13, QFont::Bold, colour, body, false);
            row->addWidget(n, 0, Qt::AlignTop);
            QLabel *move = textLabel(L10n::tr(d.nextMoves[i]), 13, QFont::Normal, primary(parent), body);
            move->setObjectName(QStringLiteral("fitNextMove"));
            row->addWidget(move, 1);
            b->addLayout(row);
        }
    }

    if (!d.coaching.isEmpty()) {
        b->addSpacing(6);
        b->addWidget(captionLabel(L10n::tr("Coaching for the next conversation"), body));
        for (const FitRules::CoachingLine &c : d.coaching) {
            // textLabel() makes plain-text labels, so this one starts empty and gets its text
            // through allowMarkup() instead.
            QLabel *line = textLabel({}, 13, QFont::Normal, primary(parent), body);
            line->setObjectName(QStringLiteral("fitCoachingLine"));
            // The dimension is bold, so this line is markup, and each piece is escaped before it
            // goes in: a "<" in a translated tip would otherwise be read as a tag. Passing the
            // three pieces to one arg() call also keeps a "%1" inside a piece from being filled in
            // by a later one. A score of 2 reads "2/5".
            PlainText::allowMarkup(line, QStringLiteral("<b>%1 %2/5</b> — %3")
                                             .arg(L10n::tr(c.dimensionLabel).toHtmlEscaped(), c.score.toHtmlEscaped(),
                                                  L10n::tr(c.tip).toHtmlEscaped()));
            // The same sentence without tags or escapes, so a screen reader hears the words alone.
            line->setAccessibleName(QStringLiteral("%1 %2/5 — %3").arg(L10n::tr(c.dimensionLabel), c.score, L10n::tr(c.tip)));
            b->addWidget(line);
        }
        QLabel *closing = textLabel(L10n::tr("Do not force a higher score in the next meeting. Use the gaps as prompts."), 12.5,
                                QFont::Normal, secondary(parent), body);
        closing->setObjectName(QStringLiteral("fitCoachingClosing"));
        QFont f = closing->font();
        f.setItalic(true);
        closing->setFont(f);
        b->addWidget(closing);
    }

    b->addSpacing(8);
    if (d.canProceed) {
        auto *go = new FlowPrimaryButton(body);
        go->setObjectName(QStringLiteral("fitContinueButton"));
        go->setText(L10n::tr("Continue"));
        go->setAccessibleName(go->text());
        go->setLeadsOn(true);
        go->setFixedHeight(48);
        connect(go, &QPushButton::clicked, this, [onContinue] {
            if (onContinue)
                onContinue();
        });
        // Set in this branch alone, so onContinue() tells callers whether there is a way forward.
        // refreshNow() and scoreAnswers() fall back to the restart button when it is null.
        m_continue = go;
        b->addWidget(go);
    } else {
        auto *blocked = new FitCardFrame(d.colour, 0.35, 0.10, 1, body);
        blocked->setObjectName(QStringLiteral("fitBlockedNote"));
        auto *br = new QHBoxLayout(blocked);
        br->setContentsMargins(12, 12, 12, 12);
        br->setSpacing(10);
        br->addWidget(Icon::label(QStringLiteral("block"), 18, colour, blocked), 0, Qt::AlignTop);
        QLabel *msg = textLabel(L10n::tr("This Client cannot be scheduled yet. Work the gaps above first."), 13, QFont::Medium,
                            primary(parent), blocked);
        msg->setAccessibleName(msg->text());
        br->addWidget(msg, 1);
        b->addWidget(blocked);
    }
    // Both versions of the button do the same thing and share the wiring below; they differ in
    // weight. Starting over is a side option when the client is cleared, but the way on when it is
    // blocked.
    QAbstractButton *restart = nullptr;
    if (d.canProceed) {
        // A full-width text button: its icon and words stand in the middle of the row.
        auto *again = new QPushButton(QIcon(Icon::pixmap(QStringLiteral("replay"), 18, secondary(parent), devicePixelRatioF())),
                                      L10n::tr("Answer again"), body);
        again->setObjectName(QStringLiteral("fitAnswerAgainButton"));
        again->setFlat(true);
        again->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; color: %1; font-weight: 600; }")
                                 .arg(secondary(parent).name()));
        again->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        restart = again;
    } else {
        auto *over = new QPushButton(QIcon(Icon::pixmap(QStringLiteral("replay"), 18, Qt::white, devicePixelRatioF())),
                                     L10n::tr("Start over"), body);
        over->setObjectName(QStringLiteral("fitStartOverButton"));
        over->setStyleSheet(QStringLiteral("QPushButton { background: #10B981; color: white; border: none; border-radius: 22px; font-weight: 600; }"
                                           "QPushButton:hover { background: #0EA371; }"));
        restart = over;
    }
    restart->setAccessibleName(restart->text());
    restart->setCursor(Qt::PointingHandCursor);
    restart->setFixedHeight(44);
    connect(restart, &QAbstractButton::clicked, this, [onRestart] {
        if (onRestart)
            onRestart();
    });
    m_restart = restart;
    b->addWidget(restart);
    col->addWidget(body);
}

// Shows the save in progress on Continue and disables it, so another press cannot start a second
// save. On a blocked result there is no such button: the cast of a null pointer gives null and the
// call does nothing.
void FitResultPanel::setSaving(bool saving)
{
    if (auto *go = qobject_cast<FlowPrimaryButton *>(m_continue)) {
        go->setBusy(saving);
        go->setEnabled(!saving);
    }
}

void FitResultPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = Palette::isDarkTheme(this);
    // Inset by half of the 1.5-wide pen, so the border is drawn whole inside the panel.
    const QRectF r = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    p.setPen(QPen(Palette::colour(m_sceneData.colour, 0.55), 1.5));
    p.setBrush(Palette::colour(m_sceneData.colour, dark ? 0.07 : 0.05));
    p.drawRoundedRect(r, 16, 16);
}

// ---- the step ------------------------------------------------------------------------

FitAssessmentDrawer::FitAssessmentDrawer(Inputs inputs, QWidget *parent)
    : QWidget(parent)
    , m_inputs(std::move(inputs))
{
    setObjectName(QStringLiteral("fitAssessmentDrawer"));
    // An assessment left half-way is picked up first, because the widgets built below are filled
    // from it: the company field, the industry chips and the question shown at the end by
    // refreshNow().
    const FitRules::FitRestore r = FitRules::restoreFrom(m_inputs.partial);
    m_answers = r.answerScores;
    m_vertical = r.vertical;
    m_index = r.itemIndex;

    auto *body = new QWidget;
    auto *col = new QVBoxLayout(body);
    m_bodyColumn = col;
    col->setContentsMargins(fitBodyInset(false));
    col->setSpacing(14);

    // The client block.
    auto *client = new FitCardFrame(Palette::kEmerald, 0, 0, 1, body);
    auto *cl = new QVBoxLayout(client);
    cl->setContentsMargins(16, 14, 16, 16);
    cl->setSpacing(10);
    m_clientLabel = textLabel({}, 13, QFont::DemiBold, secondary(this), client);
    cl->addWidget(m_clientLabel);
    m_company = new QLineEdit(client);
    m_company->setObjectName(QStringLiteral("fitCompanyField"));
    m_company->setText(r.organization);
    m_company->setMinimumHeight(40);
    m_company->setStyleSheet(flowFieldStyle(Palette::isDarkTheme(this)));
    // textEdited comes from the user's typing and not from setText(), so filling in the restored
    // name above does not report a change back to the owner.
    connect(m_company, &QLineEdit::textEdited, this, [this] { deliverPartial(); });
    cl->addWidget(m_company);
    auto *chips = new QWidget(client);
    auto *wrap = new WrapLayout(chips, 8, 8);
    for (const Vertical &v : verticals()) {
        auto *chip = new QPushButton(chips);
        chip->setObjectName(QStringLiteral("fitVerticalChip_") + v.keyText());
        chip->setCheckable(true);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setProperty("vertical", v.keyText());
        // One industry is chosen (or none): read out as radio buttons.
        KeyboardAccess::setChoiceRole(chip, QAccessible::RadioButton);
        const QString key = v.keyText();
        connect(chip, &QPushButton::clicked, this, [this, key] {
            // Choosing the industry that is already chosen lets it go, which makes the field
            // optional. A checkable button flips only itself on a click, so updateChips() must
            // follow to uncheck the one chosen before.
            m_vertical = m_vertical == key ? std::nullopt : std::optional<QString>(key);
            updateChips(true);
            deliverPartial();
        });
        m_chips << chip;
        wrap->addWidget(chip);
    }
    // The industries are one Tab stop: the arrows walk them and take the one they reach,
    // which only marks it here (nothing is sent until the assessment is saved).
    m_chipsKeys = new RovingFocus(chips);
    m_chipsKeys->setItems(QList<QWidget *>(m_chips.begin(), m_chips.end()));
    m_chipsKeys->setChoosesOnMove(true);
    cl->addWidget(chips);
    col->addWidget(client);

    m_progress = new FitProgress(body);
    col->addWidget(m_progress);

    auto *area = new QWidget(body);
    area->setObjectName(QStringLiteral("fitQuestionArea"));
    m_area = new QVBoxLayout(area);
    m_area->setContentsMargins(0, 0, 0, 0);
    col->addWidget(area);

    // Footer: back at the left, the hint or the scoring spinner at the right.
    m_footer = new QWidget(body);
    auto *fr = new QHBoxLayout(m_footer);
    fr->setContentsMargins(0, 4, 0, 0);
    auto *back = new QToolButton(m_footer);
    back->setObjectName(QStringLiteral("fitBackButton"));
    back->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    back->setIcon(QIcon(Icon::pixmap(QStringLiteral("arrow_back"), 18, secondary(this), devicePixelRatioF())));
    back->setCursor(Qt::PointingHandCursor);
    back->setStyleSheet(QStringLiteral("QToolButton { border: none; color: %1; font-weight: 600; padding: 6px 4px; }"
                                       "QToolButton:disabled { color: #52525B; }").arg(secondary(this).name()));
    connect(back, &QToolButton::clicked, this, [this] { _voltarPergunta(); });
    // Kept for updateFooter(), which renames the button by position and disables it during the
    // pause after an answer.
    m_back = back;
    fr->addWidget(back);
    fr->addStretch(1);
    m_spinner = new Spinner(kFitGreen, m_footer, 16);
    m_spinner->setObjectName(QStringLiteral("fitScoringSpinner"));
    fr->addWidget(m_spinner);
    m_hint = textLabel({}, 12.5, QFont::Medium, secondary(this), m_footer, false);
    m_hint->setObjectName(QStringLiteral("fitFooterHint"));
    fr->addWidget(m_hint);
    col->addWidget(m_footer);
    col->addStretch(1);

    FlowPanelShell::Options o;
    // The assessment's name is shown as it is in every language.
    o.title = QStringLiteral("Orvela Fit Assessment");
    o.stepLabel = m_inputs.stepLabel;
    o.step = 1;
    o.total = m_inputs.total;
    o.subtitle = L10n::tr("Five questions before picking a date. The goal is not to approve or reject the Client — it is to choose the right entry speed.");
    // The panel's own back control closes the step from any question, while the footer's button
    // goes back one question at a time and closes from the first.
    o.onBack = m_inputs.onClose;
    o.body = body;
    o.scroll = m_inputs.scroll;
    o.mobileHeightFactor = 0.9;
    o.ownProgress = true;
    auto *shell = new FlowPanelShell(std::move(o));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(shell);
    // An owner that supplied a scroll area keeps it; otherwise the panel's own is used.
    // _rolarAteOResultado() relies on this to move the view to the result.
    if (!m_inputs.scroll)
        m_inputs.scroll = shell->scrollArea();

    // The texts come first: retranslate() labels the chips and, through updateChips(), creates
    // their blends. refreshNow() then builds the question or, later, the result.
    retranslate();
    refreshNow();
}

// The child widgets are destroyed by the base class after this body, so the company field can
// still be read here. The owner's `onPartial` must therefore still be callable when the step is
// deleted.
FitAssessmentDrawer::~FitAssessmentDrawer()
{
    // A step closed half-way hands what it has to the flow, so it reopens there.
    deliverPartial();
}

// Goes by the width of the whole window, not of the step, as the step may sit in a narrow panel of
// a wide window.
void FitAssessmentDrawer::applyInset()
{
    const QMargins wanted = fitBodyInset(AdaptivePanel::isMobile(window()->width()));
    if (m_bodyColumn->contentsMargins() != wanted)
        m_bodyColumn->setContentsMargins(wanted);
}

// The constructor assumes a wide window, since the step may not have been placed in its window
// yet. By the time it is shown window() is the real one, so the inset is settled here and followed
// in resizeEvent().
void FitAssessmentDrawer::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    applyInset();
}

void FitAssessmentDrawer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyInset();
}

// Hands the owner what could be restored later: answers, company name and industry. It runs on
// each answer, on edits of the name, on a change of industry and on destruction, so the owner must
// accept repeated calls.
void FitAssessmentDrawer::deliverPartial()
{
    // After a successful save the assessment is no longer partial. Without this check the
    // destructor would report it as unfinished right after onComplete().
    if (m_done || !m_inputs.onPartial)
        return;
    // partialState() may find nothing worth keeping, in which case the owner is not called.
    if (const auto p = FitRules::partialState(m_answers, m_company->text(), m_vertical))
        m_inputs.onPartial(*p);
}

void FitAssessmentDrawer::retranslate()
{
    m_clientLabel->setText(L10n::tr("Customer assessed"));
    m_company->setPlaceholderText(L10n::tr("Company name"));
    m_company->setAccessibleName(L10n::tr("Customer assessed"));
    for (QAbstractButton *chip : m_chips) {
        const Vertical *v = verticalDe(chip->property("vertical").toString());
        const QString label = v ? L10n::tr(QString::fromUtf8(v->label)) : QString();
        // "&" would turn into a shortcut mark on a button.
        chip->setText(QString(label).replace(u'&', QStringLiteral("&&")));
        chip->setAccessibleName(label);
    }
    updateChips();
}

void FitAssessmentDrawer::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        // Forces a new card. The question's name is unchanged, so without `true` refreshNow()
        // would take its short way and leave the question and options in the old language.
        refreshNow(true);
    }
    QWidget::changeEvent(event);
}

// Brings the chips in line with `m_vertical`. With `animate` the colours blend to the new state,
// as after a click; without it they are set at once, as when the texts are redone.
void FitAssessmentDrawer::updateChips(bool animate)
{
    QAbstractButton *chosen = nullptr;
    for (int i = 0; i < m_chips.size(); ++i) {
        QAbstractButton *chip = m_chips[i];
        // An empty optional equals no string, so with no industry chosen the chips all come out
        // unchecked.
        const bool on = m_vertical == chip->property("vertical").toString();
        chip->setChecked(on);
        if (on)
            chosen = chip;
        // Each chip's blend is made the first time through and appended in order, so index i means
        // the same chip in both lists. It starts at the chip's current state and has nothing to
        // animate yet.
        if (i >= m_chipsMark.size()) {
            QPointer<FitAssessmentDrawer> self(this);
            m_chipsMark << new ValueTransition(chip, kChipMs, Motion::easeOutCubic(), [self, i](double t) {
                if (self)
                    self->paintChip(i, t);
            }, on ? 1.0 : 0.0);
        }
        ValueTransition *checkMark = m_chipsMark[i];
        if (animate)
            checkMark->goTo(on ? 1.0 : 0.0);
        else
            checkMark->assign(on ? 1.0 : 0.0);
        // The weight follows the choice at once; colours blend on the way.
        paintChip(i, checkMark->valor());
    }
    // Tab comes back to the chosen industry. A choice let go with Space leaves the stop
    // on the chip that still has the keyboard; otherwise the first one takes it.
    if (m_chipsKeys) {
        QWidget *focus = QApplication::focusWidget();
        if (chosen || !m_chips.contains(qobject_cast<QAbstractButton *>(focus)))
            m_chipsKeys->setStop(chosen);
    }
}

// Rewrites one chip's whole style sheet for blend position `t`. The weight and the hover rule
// follow isChecked() instead, so the checked state has to be set before this is called, as
// updateChips() does.
void FitAssessmentDrawer::paintChip(int i, double t)
{
    QAbstractButton *chip = m_chips.value(i);
    if (!chip)
        return;
    const bool dark = Palette::isDarkTheme(this);
    const bool on = chip->isChecked();
    t = std::clamp(t, 0.0, 1.0);
    const QColor restingText = dark ? QColor(0xD4, 0xD4, 0xD8) : QColor(0x37, 0x41, 0x51);
    const QColor restingBorder = dark ? QColor(0x3F, 0x3F, 0x46) : QColor(0xD1, 0xD5, 0xDB);
    auto mix = [t](const QColor &a, const QColor &b) {
        return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                                a.blueF() + (b.blueF() - a.blueF()) * t);
    };
    // The fill reaches an opacity of 0.14, so halfway it is written as 0.070, always with a point
    // as the decimal mark. The border goes from 1 to 1.5 in a single step at t = 0.5. A chosen
    // chip gets no hover rule, its border being green already.
    chip->setStyleSheet(QStringLiteral("QPushButton { background: rgba(16,185,129,%1); color: %2; border: %3px solid %4;"
                                       " border-radius: 15px; padding: 5px 12px; min-height: 20px; font-weight: %5; }%6")
                            .arg(QString::number(0.14 * t, 'f', 3), mix(restingText, kFitGreen).name(),
                                 t >= 0.5 ? QStringLiteral("1.5") : QStringLiteral("1"), mix(restingBorder, kFitGreen).name(),
                                 on ? QStringLiteral("700") : QStringLiteral("400"),
                                 on ? QString() : QStringLiteral(" QPushButton:hover { border-color: #10B981; }")));
}

// Depends on the index, the advancing and scoring flags and the result, so it must be called after
// any of them changes. The footer disappears with the result, which brings its own buttons.
void FitAssessmentDrawer::updateFooter()
{
    m_footer->setVisible(!m_result);
    m_back->setText(m_index > 0 ? L10n::tr("Previous") : L10n::tr("Back"));
    m_back->setAccessibleName(m_back->text());
    // Going back during the pause would change the index that the pending step of _responder() is
    // about to raise.
    m_back->setEnabled(!m_advancing);
    m_spinner->setVisible(m_scoring);
    m_hint->setText(m_scoring ? L10n::tr("Scoring…") : L10n::tr("Pick one to continue"));
    setTextColour(m_hint, m_scoring ? kFitGreen : secondary(this));
}

// Makes the question area match the drawer's state and is called after each change of it. If the
// right question is already there, it passes on the answer and stops. Otherwise the old content is
// pictured and removed, the new card or result is built, and a cross-fade runs if the content is a
// different one. `redoQuestion` forces a rebuild of the same question.
void FitAssessmentDrawer::refreshNow(bool redoQuestion)
{
    m_progress->set(int(m_answers.size()), m_index + 1);
    // Another question, or the result, cross-fades in; the same question redrawn (an
    // answer recorded) changes in place, its options blending from one pick to the next.
    const QString dayBefore = m_panel ? QStringLiteral("resultado") : m_block ? m_block->objectName() : QString();
    // The names stand for what is on show and what should be: after moving from the first question
    // to the second they are "pergunta-0" and "pergunta-1". On the very first call nothing is on
    // show and the earlier name is empty.
    const QString dayAfter = m_result ? QStringLiteral("resultado") : QStringLiteral("pergunta-%1").arg(m_index);
    if (dayBefore == dayAfter && !m_result && m_block && !redoQuestion) {
        const QString key = FitRules::questionList()[m_index].keyText();
        // The cast relies on buildBlock() being what fills `m_block`, with a FitQuestionCard.
        static_cast<FitQuestionCard *>(m_block.data())
            ->setAnswer(m_answers.contains(key) ? std::optional<int>(m_answers.value(key)) : std::nullopt);
        updateFooter();
        return;
    }
    QWidget *area = m_area->parentWidget();
    // A fade still running is ended before the next begins, so the picture taken below shows
    // settled content and not a half-blended one.
    if (CrossFade *playing = CrossFade::em(area); playing && dayBefore != dayAfter)
        playing->finish();
    // Taken now, while the old content is still visible. On the first drawing, or when the same
    // content is redrawn, it stays null, and the null picture is what skips the cross-fade further
    // down.
    const QPixmap portrait = !dayBefore.isEmpty() && dayBefore != dayAfter ? CrossFade::portrait(area) : QPixmap();
    // The keyboard on an answer (or on the result) stays in the question area as it is
    // drawn again: on the same answer of the same question, on the first answer of the
    // next one, on the way on once the result shows.
    QWidget *focus = QApplication::focusWidget();
    // Has to be read before the old card is hidden, since hiding moves the focus. Someone using
    // the mouse is left out: for them the focus is not moved to the new card.
    const bool keyboardHere = focus && area->isAncestorOf(focus) && KeyboardAccess::lastInputWasKeyboard();
    const QString focusedName = keyboardHere ? focus->objectName() : QString();
    // The keyboard waits on the area itself while the old card goes. Left on the card,
    // Qt would hand it to the next control as the card hides, and the panel's keeper
    // would send it on from there: to the step's first field, or to the control of the
    // same name on the new card, which may already be shown for the cross-fade.
    if (keyboardHere)
        area->setFocus(Qt::OtherFocusReason);
    // deleteLater() and not delete: a refresh can come from a click inside the content being
    // replaced, as when the result's restart button calls _reiniciar(), and that button is still
    // handling its signal.
    if (m_block) {
        m_block->hide();
        m_block->deleteLater();
    }
    if (m_panel) {
        m_panel->hide();
        m_panel->deleteLater();
    }
    if (m_result) {
        QPointer<FitAssessmentDrawer> self(this);
        m_panel = new FitResultPanel(
            *m_result, [self] { if (self) self->_continuar(); }, [self] { if (self) self->_reiniciar(); }, this);
        // A panel rebuilt during a save, for instance by a change of language, has to come up busy
        // like the one it replaces.
        m_panel->setSaving(m_saving);
        m_area->addWidget(m_panel);
    } else {
        m_block = buildBlock();
        m_area->addWidget(m_block);
    }
    updateFooter();
    if (keyboardHere) {
        // Once the new card is shown (its layout shows it on the next turn of the loop),
        // unless the user went elsewhere meanwhile.
        QPointer<FitAssessmentDrawer> self(this);
        // Another question takes the keyboard where Tab enters its answers.
        const QString name = dayBefore == dayAfter ? focusedName : QString();
        QTimer::singleShot(0, this, [self, name] {
            if (!self)
                return;
            QWidget *area = self->m_area->parentWidget();
            QWidget *now = QApplication::focusWidget();
            if (now && now->isVisible() && !area->isAncestorOf(now) && now != FocusKeeper::layerOf(self))
                return;
            QWidget *to = nullptr;
            if (self->m_panel)
                to = self->m_panel->onContinue() ? static_cast<QWidget *>(self->m_panel->onContinue())
                                                 : self->m_panel->onRestart();
            else if (self->m_block)
                to = name.isEmpty() ? static_cast<FitQuestionCard *>(self->m_block.data())->entry()
                                    : self->m_block->findChild<QWidget *>(name);
            if (to && to->isVisible())
                to->setFocus(Qt::OtherFocusReason);
        });
    }
    // Null when there is nothing to fade from, so the first question and a redraw in another
    // language appear at once.
    if (!portrait.isNull()) {
        m_area->activate();
        QWidget *newOne = m_panel ? static_cast<QWidget *>(m_panel.data()) : m_block.data();
        // The two stand stacked from the top while the area's height moves from the old
        // one's to the new one's, so what is under the area glides instead of jumping.
        CrossFade::EntryItem e;
        e.lateral = 0.05;
        e.height = true;
        CrossFade::play(area, portrait, newOne, e, kSwapMs);
    }
    // The result takes the keyboard now, not on the next turn: the reveal opens over the
    // step at once and, when it closes, gives the keyboard back to what had it as it
    // opened. The area cannot take it back; the panel would get it and hand it on to
    // the step's first field, the client's name.
    if (keyboardHere && m_panel) {
        m_panel->show(); // what its layout would do on the next turn
        QAbstractButton *on = m_panel->onContinue() ? m_panel->onContinue() : m_panel->onRestart();
        if (on && on->isVisible())
            on->setFocus(Qt::OtherFocusReason);
    }
}

// The blend of the option with this score on the current card, from 0 to 1. It is 0 as well when
// there is no card or no option with that score.
double FitAssessmentDrawer::optionMark(int score) const
{
    // Every "fitOption" button of a question card is an option row.
    const auto *row = m_block ? static_cast<const FitOptionRow *>(m_block->findChild<QAbstractButton *>(QStringLiteral("fitOption%1").arg(score))) : nullptr;
    return row ? row->checkMark()->valor() : 0.0;
}

QVariantAnimation *FitAssessmentDrawer::optionAnimation(int score) const
{
    // Every "fitOption" button of a question card is an option row.
    const auto *row = m_block ? static_cast<const FitOptionRow *>(m_block->findChild<QAbstractButton *>(QStringLiteral("fitOption%1").arg(score))) : nullptr;
    return row ? row->checkMark()->anim() : nullptr;
}

// Builds the card for `m_index`, which must lie between 0 and kQuestions - 1. An answer given
// earlier is passed along, so a question reached with Previous shows its pick.
QWidget *FitAssessmentDrawer::buildBlock()
{
    const FitQuestion &q = FitRules::questionList()[m_index];
    const QString key = q.keyText();
    const std::optional<int> answer = m_answers.contains(key) ? std::optional<int>(m_answers.value(key)) : std::nullopt;
    QPointer<FitAssessmentDrawer> self(this);
    // The question's key is captured, not the index, so the answer is stored under the question
    // that was clicked whatever `m_index` has become.
    return new FitQuestionCard(q, m_index, answer, [self, key](int score) {
        if (self)
            self->_responder(key, score);
    }, this);
}

// Records an answer, shows it on the card for a moment and then moves on. From the first question:
// the answer is stored, the bar turns one segment green beside "1 / 5", and after the pause the
// index becomes 1 and the next card fades in under "2 / 5".
void FitAssessmentDrawer::_responder(const QString &key, int score)
{
    // During the pause further clicks are dropped; a second timer would otherwise raise the index
    // twice and skip a question.
    if (m_advancing)
        return;
    m_answers.insert(key, score);
    // A verdict belongs to the answers it was computed from, so a new answer discards it.
    m_result.reset();
    m_advancing = true;
    // Handed over before the pause, so an answer survives a step that is closed while waiting.
    deliverPartial();
    refreshNow();
    QPointer<FitAssessmentDrawer> self(this);
    QTimer::singleShot(Motion::pause(kPauseMs), this, [self] {
        if (!self)
            return;
        // On the last question the index stays where it is: with five questions it stops at 4,
        // which keeps questionList()[m_index] valid. The card then remains on show while the
        // answers are scored.
        const bool isLast = self->m_index >= FitRules::kQuestions - 1;
        // Cleared before the refresh, because updateFooter() reads it to enable the back button
        // again.
        self->m_advancing = false;
        if (!isLast)
            ++self->m_index;
        self->refreshNow();
        // Reaching the end is not enough: if an earlier question has no answer, nothing is sent.
        if (isLast && FitRules::complete(self->m_answers))
            self->_submeter();
    });
}

// Goes back one question and keeps the answers, so the earlier pick is shown again. On the first
// question there is nothing before it, and the owner is asked to close the step.
void FitAssessmentDrawer::_voltarPergunta()
{
    if (m_index > 0) {
        --m_index;
        m_result.reset();
        refreshNow();
        return;
    }
    if (m_inputs.onClose)
        m_inputs.onClose();
}

// Back to the first question with no answers. The company name and the industry stay, as the same
// client is being assessed again.
void FitAssessmentDrawer::_reiniciar()
{
    m_answers.clear();
    m_result.reset();
    m_index = 0;
    refreshNow();
}

void FitAssessmentDrawer::_submeter()
{
    // One scoring request at a time, and none for an incomplete set of answers.
    if (!FitRules::complete(m_answers) || m_scoring)
        return;
    m_scoring = true;
    updateFooter();
    // The coroutine runs on after this returns and may outlast the drawer, which is why
    // scoreAnswers() guards itself.
    AppStart::runDetached(scoreAnswers());
}

// Sends the answers for a verdict and shows it. On success the result panel is drawn first, the
// reveal then plays over it, and once that ends the view scrolls to the panel. On failure the last
// question stays as it was, and picking an answer there starts another attempt.
QCoro::Task<void> FitAssessmentDrawer::scoreAnswers()
{
    QPointer<FitAssessmentDrawer> self(this);
    const QJsonObject answers = FitRules::answersInJson(m_answers);
    QJsonObject reply;
    try {
        auto preview = ApiService::instance().previewFitAssessment(answers);
        reply = co_await std::move(preview);
    } catch (const std::exception &e) {
        // The drawer can be deleted while the request is under way. Members may be touched after a
        // wait only once this has been checked, on the failing path as on the good one.
        if (!self)
            co_return;
        m_scoring = false;
        updateFooter();
        // A failure that ended the session shows nothing: the sign-in page says it all.
        if (!sessionEnd(e))
            ToastNotification::show(this, mensagemDeErro(e), ToastType::error);
        co_return;
    }
    if (!self)
        co_return;
    m_result = reply;
    // Cleared before the refresh, so updateFooter() does not bring the spinner up again.
    m_scoring = false;
    refreshNow();

    const QJsonValue v = reply.value(QStringLiteral("verdict"));
    // A reply without a readable verdict is treated as the most cautious one instead of being
    // revealed as a success.
    const QString verdict = v.isString() ? v.toString() : QStringLiteral("NOT_READY");
    // With no overlay opened, the wait and the focus handling are skipped and the step scrolls to
    // the result directly.
    if (QPointer<FitRevealOverlay> overlay = FitRevealOverlay::openWindow(this, verdict, FitRules::intOf(reply.value(QStringLiteral("total"))))) {
        // A reveal closed with the window never finishes; its end counts all the same.
        auto ended = OverlayEnd(overlay.data());
        co_await std::move(ended);
        if (!self)
            co_return;
        // The keyboard that answered goes on to the way on, not back to the panel's top.
        QWidget *now = QApplication::focusWidget();
        // The focus counts as free when it is nowhere, on something hidden or on the layer itself.
        // If the user has moved to another visible control meanwhile, it is left there.
        const bool free = !now || !now->isVisible() || now == FocusKeeper::layerOf(this);
        QAbstractButton *on = m_panel ? (m_panel->onContinue() ? m_panel->onContinue() : m_panel->onRestart()) : nullptr;
        if (free && on && KeyboardAccess::lastInputWasKeyboard())
            on->setFocus(Qt::OtherFocusReason);
    }
    _rolarAteOResultado();
}

// Glides the scroll area until the result's top is near the top of the view. It waits one turn of
// the event loop so the layout has placed the panel; before that its position would not be the
// final one.
void FitAssessmentDrawer::_rolarAteOResultado()
{
    QPointer<FitAssessmentDrawer> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self || !self->m_panel || !self->m_inputs.scroll || !self->m_inputs.scroll->widget())
            return;
        QScrollArea *scroll = self->m_inputs.scroll;
        QScrollBar *bar = scroll->verticalScrollBar();
        // The top in the coordinates of the scrolled content. The panel must be inside that
        // content, which an owner passing its own scroll area has to see to.
        const int top = self->m_panel->mapTo(scroll->widget(), QPoint(0, 0)).y();
        // Leaves 8 percent of the view free above the panel and stays within the bar's range. With
        // a view 600 high and the panel at 500 the target is 500 - 48 = 452; if the bar ends at
        // 400, it is 400.
        const int target = std::clamp(top - int(scroll->viewport()->height() * 0.08), bar->minimum(), bar->maximum());
        QPointer<QScrollBar> b(bar);
        Motion::run(bar, 420, bar->value(), target, Motion::easeOutCubic(), [b](double v) {
            if (b)
                b->setValue(int(std::lround(v)));
        });
    });
}

// Checks what a save needs before starting it: a result and a client name that is more than
// spaces. The industry may be left out. With no name the user is told so and the result stays on
// show.
void FitAssessmentDrawer::_continuar()
{
    if (!m_result)
        return;
    if (m_company->text().trimmed().isEmpty()) {
        ToastNotification::show(this, L10n::tr("Tell us which client you assessed."), ToastType::error);
        return;
    }
    // Set on the drawer as well as on the panel, so a panel rebuilt before the reply arrives can
    // be given the same state.
    m_saving = true;
    if (m_panel)
        m_panel->setSaving(true);
    AppStart::runDetached(save());
}

// Stores the assessment and reports it to the owner. A failure makes Continue available again and
// leaves answers and result in place, so the user can simply press it once more.
QCoro::Task<void> FitAssessmentDrawer::save()
{
    QPointer<FitAssessmentDrawer> self(this);
    // Name and industry are copied before the wait: the fields can still be edited while the
    // request runs, and the owner must be told what was actually sent.
    const QString nameText = m_company->text().trimmed();
    const std::optional<QString> vertical = m_vertical;
    // Made on the first save and kept, so a retry after a failure carries the same id as the
    // attempt before it.
    if (m_saveRequestId.isEmpty())
        m_saveRequestId = ApiService::newRequestId();
    QJsonObject reply;
    try {
        auto saved = ApiService::instance().saveFitAssessment(nameText, FitRules::answersInJson(m_answers), vertical,
                                                              m_saveRequestId);
        reply = co_await std::move(saved);
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        m_saving = false;
        if (m_panel)
            m_panel->setSaving(false);
        if (!sessionEnd(e))
            ToastNotification::show(this, mensagemDeErro(e), ToastType::error);
        co_return;
    }
    if (!self)
        co_return;
    m_saving = false;
    if (m_panel)
        m_panel->setSaving(false);
    // Must come before onComplete(): the owner may close the step from there, and the destructor
    // would then hand the finished assessment over as a partial one. For the same reason nothing
    // touches the drawer after that call.
    m_done = true;
    if (m_inputs.onComplete)
        m_inputs.onComplete(FitRules::savedResult(reply, nameText, vertical));
}
