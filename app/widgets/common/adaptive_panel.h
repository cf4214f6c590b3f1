#pragma once

#include "widgets/common/adaptive_panel_modal.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>

class QVariantAnimation;

class QScrollArea;
class FlowStepHost;

// Builds a panel's content; called again when the language changes, so a panel is
// always drawn in the current language.
using PanelBuilder = std::function<QWidget *()>;

struct AdaptivePanelOptions
{
    QColor backgroundColor;            // invalid: none
    PanelBuilder desktopBuilder;       // none: the narrow builder serves both forms
    double desktopMaxHeightFactor = 0.9;
    int desktopMaxWidth = 640;
    bool enableDrag = true;
    bool isDismissible = true;
    bool replace = false;
    QString stepId;
};

enum class PanelForm { Dialog, StepDialog, BottomSheet, SideSheet };

// What a bottom sheet's content asks of it, as shares of the window height: the height
// it opens at and the range a drag moves it within. Without one, the sheet fits its
// content under the form's cap.
struct SheetExtent
{
    double initial = 0.0;
    double min = 0.0;
    double max = 0.0;
    bool valid() const { return initial > 0.0; }
};

// A panel on the window's overlay: a centred dialog or a side sheet from the right on
// wide windows, a bottom sheet on narrow ones. `finished` carries the result it was
// closed with.
class AdaptivePanel : public ModalOverlay
{
    Q_OBJECT
public:
    static inline constexpr int kMobileBreakpoint = 600;
    static inline constexpr int kDialogInset = 24;
    static inline constexpr int kDialogRadius = 20;
    static inline constexpr double kSideSheetMaxFactor = 0.9;

    // Narrow below 600 logical pixels of window width.
    static bool isMobile(int windowWidth) { return windowWidth < kMobileBreakpoint; }

    // Where each form sits in an overlay of `area`, given the height its content asks
    // for. Kept apart from the widgets so the rules read (and test) on their own.
    static QRect dialogRect(const QSize &area, int contentHeight, int maxWidth,
                            double maxHeightFactor);
    static QRect sideSheetRect(const QSize &area, int requestedWidth);
    static QRect bottomSheetRect(const QSize &area, int contentHeight, int maxHeight);
    // The tallest a narrow panel may be: the window height less the status bar, the
    // keyboard and 8 (a desktop window has neither inset).
    static int narrowMaxHeight(int windowHeight) { return windowHeight - 8; }
    // A narrow side sheet keeps the usual bottom-sheet cap of 9/16 of the height.
    static int narrowSideSheetMaxHeight(int windowHeight) { return windowHeight * 9 / 16; }

    // Opens a panel (never as a step of another) and returns it; `showAdaptivePanel`
    // is the awaitable form.
    static AdaptivePanel *open(QWidget *context, PanelBuilder builder,
                               const AdaptivePanelOptions &options = {});
    static AdaptivePanel *openSideSheet(QWidget *context, PanelBuilder builder, int width,
                                        PanelBuilder desktopBuilder = {});

    // The panel that holds `inside`, if any.
    static AdaptivePanel *of(QWidget *inside);
    // Closes the panel that holds `inside` with `result` (what a content's own close
    // or confirm buttons call).
    static void close(QWidget *inside, const QVariant &result = {});

    // Rebuilds the content of every open panel in the current language.
    static void rebuildForLanguage();

    // The content of a panel names its bottom sheet's heights (set on the content
    // widget; the panel finds it anywhere below its surface).
    static void setSheetExtent(QWidget *content, const SheetExtent &extent);
    static SheetExtent sheetExtentOf(const QWidget *content);
    // A content that fills its panel (a list) opens a dialog at its cap height rather
    // than at the height of what it holds at that moment.
    static void setFillsPanel(QWidget *content) { content->setProperty("fillsPanel", true); }
    // How far below the least height a released drag must end to close the sheet.
    static inline constexpr double kSheetDismissSlack = 0.15;
    // The share of the height the sheet now has (content with an extent only), and a
    // way for the content to move it (a section that opens asks for more room).
    double sheetFactor() const { return m_sheetFactor; }
    void setSheetFactor(double factor, int animateMs = 0);
    SheetExtent sheetExtent() const;

    PanelForm form() const { return m_form; }
    FlowStepHost *stepHost() const { return m_stepHost; }
    QWidget *surface() const { return card(); }
    // The colour under the content, for the theme in force now.
    QColor surfaceColour() const;

protected:
    QRect cardGeometry(const QSize &area) const override;
    int enterMs() const override;
    int exitMs() const override;
    void animateCard(double t) override;
    void paintBackdrop(QPainter &painter, const QRect &cardRect) override;
    void dismiss() override;
    void closing() override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    AdaptivePanel(QWidget *host, PanelForm form, const AdaptivePanelOptions &options,
                  int sideWidth);
    int contentHeight(int width) const;
    // The form the window's width asks for: a bottom sheet on a narrow window, else the
    // side sheet or dialog the panel was asked for.
    PanelForm formForWidth(int windowWidth) const;

    PanelForm m_form;
    AdaptivePanelOptions m_options;
    int m_sideWidth = 0;
    FlowStepHost *m_stepHost = nullptr;
    bool m_dragging = false;
    double m_dragStartY = 0;
    int m_dragOffset = 0;
    double m_sheetFactor = 0.0;        // 0 until an extent is first seen
    double m_keptSheetFactor = 0.0;    // the sheet's share while it is shown in another form
    double m_dragStartFactor = 0.0;
    QPointer<QVariantAnimation> m_sheetAnimation;
};

// The step host in every panel opened with showAdaptivePanel: a multi-step flow puts
// its next step into the open panel and can go back to an earlier one with its state
// intact. The hosts alive form one process-wide stack; the newest is `top()`.
class FlowStepHost : public QWidget
{
    Q_OBJECT
public:
    static inline constexpr int kEntryMs = 240;

    FlowStepHost(PanelBuilder first, bool desktop, const QString &firstId, QWidget *parent);
    ~FlowStepHost() override;

    static FlowStepHost *top();

    bool desktop() const { return m_desktop; }
    bool mounted() const;
    AdaptivePanel *panel() const;
    int stepCount() const { return int(m_steps.size()); }
    QStringList ids() const { return m_ids; }
    bool goingBack() const { return m_returning; }
    // The content of step `i` (the widget its builder made).
    QWidget *stepContent(int i) const;
    QWidget *currentContent() const { return stepContent(stepCount() - 1); }

    // Shows the step `id` (appending it with `builder` when it is new, going back to
    // it when it is already there).
    void swap(PanelBuilder builder, const QString &id);
    // Goes back to the step `id`, or to the first one when `id` is empty; false when
    // there is nothing to go back to.
    bool rebobinar(const QString &id = {});

    // Leaves the stack early: the panel is closing.
    void retire();

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

Q_SIGNALS:
    void stepsChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    void rebuild(int previousTop);
    void layoutSteps();

    bool m_desktop;
    QList<QWidget *> m_steps;   // step frames
    QStringList m_ids;
    bool m_returning = false;
    bool m_retired = false;
};

// Rewinds the newest open panel; false when none is open or it cannot go back.
bool rebobinarPainel(const QString &id = {});

// Shows `builder`'s content as an adaptive panel and completes with its result. With
// `replace` and a panel already open, the content becomes that panel's next step and
// the call completes when that panel closes.
QCoro::Task<QVariant> showAdaptivePanel(QWidget *context, PanelBuilder builder,
                                        AdaptivePanelOptions options = {});

// A side sheet of `width` (at most 0.9 of the window) on wide windows, a bottom sheet
// on narrow ones; completes with its result.
QCoro::Task<QVariant> showAdaptiveSideSheet(QWidget *context, PanelBuilder builder, int width,
                                            PanelBuilder desktopBuilder = {});

// Content wrapper that rebuilds itself in the current language; its key is
// "panel-" followed by the language code.
class LocaleAware : public QWidget
{
    Q_OBJECT
public:
    explicit LocaleAware(PanelBuilder builder, QWidget *parent = nullptr);
    ~LocaleAware() override;
    QString key() const { return m_key; }
    QWidget *content() const { return m_content; }
    void rebuild();
    static const QList<LocaleAware *> &alive();

private:
    PanelBuilder m_builder;
    QPointer<QWidget> m_content;
    QString m_key;
};

// A body whose content gets a scroll area of its own to place where it wants (for
// wide panels whose content scrolls below a fixed header).
class DialogScrollBody : public QWidget
{
    Q_OBJECT
public:
    using Builder = std::function<QWidget *(QScrollArea *controller)>;
    explicit DialogScrollBody(Builder builder, QWidget *parent = nullptr);
    QScrollArea *scrollController() const { return m_scroll; }
    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QScrollArea *m_scroll;
    QWidget *m_content = nullptr;
};

// The rounded sheet that narrow panel contents sit on (transparent panels leave the
// surface to their content): top corners of 20, the surface colour and a drag handle.
class PanelSheet : public QWidget
{
    Q_OBJECT
public:
    explicit PanelSheet(QWidget *content, bool handle = true, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
