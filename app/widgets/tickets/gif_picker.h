#pragma once

#include "services/tickets/gif_search.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

#include <optional>

class QGridLayout;
class QLabel;
class QLineEdit;
class QTimer;

// The chat's GIF picker: a search field (trending GIFs while it is empty) over a grid
// of results. Choosing one closes the panel with it; the search runs 400 ms after the
// last key so typing does not send a request per letter.
class GifPicker : public QWidget
{
    Q_OBJECT
public:
    static inline constexpr int kColumns = 3;
    static inline constexpr int kDebounceMs = 400;

    explicit GifPicker(QWidget *parent = nullptr);

    // Opens the picker as a panel over `context`; the chosen GIF, or none.
    static QCoro::Task<std::optional<GifResult>> pick(QWidget *context);

    const QList<GifResult> &results() const { return m_results; }
    QLineEdit *searchField() const { return m_search; }
    QCoro::Task<void> runSearch();

Q_SIGNALS:
    void chosen(const GifResult &gif);
    void resultsShown();

protected:
    void changeEvent(QEvent *event) override;

private:
    void show(const QList<GifResult> &results, const QString &message);
    void retranslate();

    QLineEdit *m_search;
    QLabel *m_message;
    QWidget *m_grid;
    QGridLayout *m_gridLayout;
    QTimer *m_debounce;
    QList<GifResult> m_results;
    int m_generation = 0;
};
