#include "platform/ui/media_module.h"

#include "platform/ui/audio_recorder.h"
#include "platform/ui/document_printer.h"
#include "platform/ui/media_player.h"
#include "platform/ui/sound_player.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <dlfcn.h>
#include <link.h>

namespace MediaModule {
namespace {

using PlayerFn = MediaPlayer *(*)(QObject *);
using FrameSourceFn = VideoFrameSource *(*)();
using RecorderFn = AudioRecorder *(*)();
using PrinterFn = DocumentPrinter *(*)();
using SoundFn = SoundPlayer *(*)();
using FilmFn = FilmPlayer *(*)(QObject *);
using PdfFn = PdfPane *(*)(QWidget *, QObject *);

struct Loaded
{
    bool tried = false;
    QString path;       // set by a test; empty: beside the loader
    QString error;
    PlayerFn player = nullptr;
    FrameSourceFn frameSource = nullptr;
    RecorderFn recorder = nullptr;
    PrinterFn printer = nullptr;
    SoundFn sound = nullptr;
    FilmFn film = nullptr;
    PdfFn pdf = nullptr;
};

Loaded &state()
{
    static Loaded loaded;
    return loaded;
}

// The folder of the binary that holds this code: the program when the app is linked
// into it, the app's shared library otherwise. Never the working folder.
QString loaderFolder()
{
    Dl_info info{};
    link_map *map = nullptr;
    if (dladdr1(reinterpret_cast<const void *>(&loaderFolder), &info, reinterpret_cast<void **>(&map),
                RTLD_DL_LINKMAP) == 0 || !map)
        return {};
    // The program itself has no name in the loader's list (what it reports instead is
    // argv[0], which the caller chose): the kernel's link to it is asked instead.
    const QString binary = map->l_name && map->l_name[0] ? QString::fromLocal8Bit(map->l_name)
                                                         : QStringLiteral("/proc/self/exe");
    const QFileInfo file(QFileInfo(binary).canonicalFilePath());
    return file.isAbsolute() ? file.path() : QString();
}

Loaded &load()
{
    Loaded &s = state();
    if (s.tried)
        return s;
    s.tried = true;
    const QString file = path();
    if (file.isEmpty()) {
        s.error = QStringLiteral("the folder of the app is unknown");
    } else if (!QFileInfo(file).isAbsolute()) {
        // A bare or relative name would be searched for (the working folder, the
        // environment's library path): only the app's own folder is trusted.
        s.error = QStringLiteral("%1 is not an absolute path").arg(file);
    } else {
        // An absolute path: QLibrary neither searches nor changes the name.
        QLibrary library(file);
        library.setLoadHints(QLibrary::PreventUnloadHint);
        if (!library.load()) {
            s.error = library.errorString();
        } else {
            s.player = reinterpret_cast<PlayerFn>(library.resolve("orvela_media_player"));
            s.frameSource = reinterpret_cast<FrameSourceFn>(library.resolve("orvela_media_frame_source"));
            s.recorder = reinterpret_cast<RecorderFn>(library.resolve("orvela_media_recorder"));
            s.printer = reinterpret_cast<PrinterFn>(library.resolve("orvela_media_printer"));
            s.sound = reinterpret_cast<SoundFn>(library.resolve("orvela_media_sound_player"));
            s.film = reinterpret_cast<FilmFn>(library.resolve("orvela_media_film_player"));
            s.pdf = reinterpret_cast<PdfFn>(library.resolve("orvela_media_pdf_pane"));
            if (!s.player || !s.frameSource || !s.recorder || !s.printer || !s.sound || !s.film || !s.pdf) {
                s.error = QStringLiteral("%1 lacks an entry point").arg(file);
                s = Loaded{true, s.path, s.error};
            }
        }
    }
    if (!s.error.isEmpty())
        qWarning().noquote() << "[Media] the media module is not available:" << s.error;
    return s;
}

} // namespace

QString path()
{
    if (!state().path.isEmpty())
        return state().path;
    const QString folder = loaderFolder();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QString::fromLatin1(kFileName));
}

void setPathForTesting(const QString &path)
{
    // A library loaded earlier stays loaded (objects of it may live on); the next use
    // loads from the new place.
    state() = Loaded{false, path};
}

bool available()
{
    return load().player != nullptr;
}

QString errorString()
{
    return load().error;
}

MediaPlayer *createMediaPlayer(QObject *parent)
{
    auto fn = load().player;
    return fn ? fn(parent) : nullptr;
}

std::shared_ptr<VideoFrameSource> createVideoFrameSource()
{
    auto fn = load().frameSource;
    return fn ? std::shared_ptr<VideoFrameSource>(fn()) : nullptr;
}

std::unique_ptr<AudioRecorder> createAudioRecorder()
{
    auto fn = load().recorder;
    return fn ? std::unique_ptr<AudioRecorder>(fn()) : nullptr;
}

std::shared_ptr<DocumentPrinter> createDocumentPrinter()
{
    auto fn = load().printer;
    return fn ? std::shared_ptr<DocumentPrinter>(fn()) : nullptr;
}

std::unique_ptr<SoundPlayer> createSoundPlayer()
{
    auto fn = load().sound;
    return fn ? std::unique_ptr<SoundPlayer>(fn()) : nullptr;
}

FilmPlayer *createFilmPlayer(QObject *parent)
{
    auto fn = load().film;
    return fn ? fn(parent) : nullptr;
}

PdfPane *createPdfPane(QWidget *parent, QObject *owner)
{
    auto fn = load().pdf;
    return fn ? fn(parent, owner) : nullptr;
}

} // namespace MediaModule
