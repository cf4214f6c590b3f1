// The media module's entry points: the app's loader (platform/ui/media_module.cpp)
// resolves these by name, so they are plain C names and the only symbols the module
// exports. Each answers a new object that the caller owns.
#include "platform/media/multimedia_film_player.h"
#include "platform/media/qt_audio_recorder.h"
#include "platform/media/qt_media_player.h"
#include "platform/media/qt_pdf_pane.h"
#include "platform/media/system_document_printer.h"
#include "platform/media/system_sound_player.h"

#include <QtGlobal>

extern "C" {

Q_DECL_EXPORT MediaPlayer *orvela_media_player(QObject *parent)
{
    return new QtMediaPlayer(parent);
}

Q_DECL_EXPORT VideoFrameSource *orvela_media_frame_source()
{
    return new QtVideoFrameSource;
}

Q_DECL_EXPORT AudioRecorder *orvela_media_recorder()
{
    return new QtAudioRecorder;
}

Q_DECL_EXPORT DocumentPrinter *orvela_media_printer()
{
    return new SystemDocumentPrinter;
}

Q_DECL_EXPORT SoundPlayer *orvela_media_sound_player()
{
    return new SystemSoundPlayer;
}

Q_DECL_EXPORT FilmPlayer *orvela_media_film_player(QObject *parent)
{
    return newMultimediaFilmPlayer(parent);
}

Q_DECL_EXPORT PdfPane *orvela_media_pdf_pane(QWidget *parent, QObject *owner)
{
    return newQtPdfPane(parent, owner);
}

} // extern "C"
