#pragma once

#include <QString>

#include <memory>

class AudioRecorder;
class DocumentPrinter;
class FilmPlayer;
class MediaPlayer;
class PdfPane;
class QObject;
class QWidget;
class SoundPlayer;
class VideoFrameSource;

// The media module: what talks to Qt Multimedia, Qt PDF and Qt PrintSupport lives in a
// library of its own (orvela_media) that the app loads on first use, so that a start,
// which needs none of it, neither loads those modules nor what they pull in (GStreamer,
// PulseAudio, codecs, PDFium). The module is looked for only beside the binary that
// holds this loader (the program, or the app's shared library in a Debug build), never
// in the working folder or a folder named by the environment.
//
// Each factory answers null when the module is missing or does not load; its caller then
// takes its feature's failure path (a player that fails, a recorder that is unavailable,
// a printer that fails). The first failure is logged once with the loader's reason.
namespace MediaModule {

// The module's file name in its folder.
inline constexpr const char *kFileName = "liborvela_media.so";

MediaPlayer *createMediaPlayer(QObject *parent);
std::shared_ptr<VideoFrameSource> createVideoFrameSource();
std::unique_ptr<AudioRecorder> createAudioRecorder();
std::shared_ptr<DocumentPrinter> createDocumentPrinter();
std::unique_ptr<SoundPlayer> createSoundPlayer();
FilmPlayer *createFilmPlayer(QObject *parent);
// The PDF pane's view is a child of `parent`; the pane and its document go with `owner`.
PdfPane *createPdfPane(QWidget *parent, QObject *owner);

// Whether the module is loaded (loading it now if it was not tried yet), and why not.
bool available();
QString errorString();

// The full path the module is loaded from.
QString path();
// Tests point the loader at another file (a missing one, say) before its first use; an
// empty path restores the folder of the loader. Forgets an earlier failure to load.
void setPathForTesting(const QString &path);

} // namespace MediaModule
