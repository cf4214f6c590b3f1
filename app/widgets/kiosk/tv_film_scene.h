#pragma once

#include "services/badges/qr_code.h"
#include "widgets/kiosk/kiosk_paint.h"

#include <QDate>
#include <QDateTime>
#include <QFont>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <array>

#include "widgets/kiosk/film_player.h"
class QVariantAnimation;

// The wall TV's film scene: the venue film, silent and looping, beside a panel with
// the working week day by day, the week's figures and a QR code of the public booking
// site. A new scene is made for every turn of the cycle, so the film starts from the
// beginning and the panel rises in again; the TV hands it fresh figures meanwhile.
class TvFilmScene : public QWidget
{
    Q_OBJECT
public:
    struct TvData
    {
        QMap<QDate, QList<QJsonObject>> semanaPorDia;
        QDateTime agora;
        int visitasNaSemana = 0;
        int clientesNaSemana = 0;
        int salasHoje = 0;
    };
    enum class Film { Waiting, Playing, Failed };

    static inline constexpr int kRiseMs = 520;
    static inline constexpr int kRowStepMs = 90;
    static inline constexpr int kFooterDelayMs = 560;
    static inline constexpr int kStallCheckMs = 4'000;

    explicit TvFilmScene(const TvData &flowData, QWidget *parent = nullptr);
    ~TvFilmScene() override;

    void setSceneData(const TvData &flowData);
    const TvData &flowData() const { return m_sceneData; }

    Film filme() const;
    FilmPlayer *player() const { return m_video; }
    QString filmUrl() const;
    QString qrText() const { return m_qrText; }
    // The panel's entrance progress: rows first, the footer last (0 to 1 each).
    QList<qreal> rise() const;
    // The shared played part of the progress bar, thousandths (0 while the length is unknown).
    static int progressThousandths(qint64 position, qint64 duration);
    // Rectangle of the QR code's modules, for a test that reads the picture.
    QRect qrRect() const;
    // The check that starts a stalled film again.
    QTimer *stallTimer() { return &m_stall; }
    // The panel's cards of the last paint (the day cards, then the footer) and the pieces
    // drawn in them.
    QList<QRectF> drawnCards() const { return m_cards; }
    QList<KioskPaint::DrawnBox> drawnBoxes() const { return m_drawn; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void startVideo();
    void startEntrance();
    void layoutFilm();
    QRectF panelRect() const;
    struct FooterLayout
    {
        qreal pad = 0, code = 0, tile = 0, colW = 0, captionH = 0, countersH = 0;
        int captionLines = 1;
        QFont numberFont, labelFont;
        std::array<int, 3> labelLines{};
        std::array<qreal, 3> above{};
        std::array<qreal, 3> rowH{};
        bool wraps = false;
    };
    qreal panelScale() const;
    FooterLayout footerLayout(qreal width, qreal s) const;
    qreal footerHeight(qreal width, qreal s) const;
    void paintDay(QPainter &p, const QRectF &r, int card, const QDate &day, const QList<QJsonObject> &list, bool today,
                  bool past, qreal s);
    void paintFooter(QPainter &p, const QRectF &r, int card, qreal s);

    TvData m_sceneData;
    QPointer<FilmPlayer> m_video;
    bool _pronto = false;
    bool _falhou = false;
    QString m_qrText;
    QrCode m_qr;
    bool m_qrValid = false;
    QWidget *m_filmArea = nullptr;
    // One entrance per possible day row, then the footer's.
    std::array<qreal, 8> m_rise{};
    bool m_entranceStarted = false;
    QRectF m_qrRect;
    QList<QRectF> m_cards;
    QList<KioskPaint::DrawnBox> m_drawn;
    QTimer m_stall;
    qint64 m_lastPosition = -1;
};
