/*
 * Plays one looping audio file, and ends in silence when there is no path, no audio object or no
 * successful start. The constructor only settles how an audio object will be made: by the caller's
 * factory, else the shared default one, else Qt Multimedia. Nothing is made until play() runs, and
 * only an object that started is kept for stop() to end.
 */
#include "onboarding/AboutMusicPlayer.h"

#include "platform/Resources.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>

namespace {

class QtAboutAudio : public AboutAudio
{
public:
    bool start(const QString &path) override
    {
        m_output.setVolume(0.4f);
        m_player.setAudioOutput(&m_output);
        m_player.setLoops(QMediaPlayer::Infinite);
        m_player.setSource(QUrl::fromLocalFile(path));
        m_player.play();
        return true;
    }
    bool isPlaying() const override { return m_player.playbackState() == QMediaPlayer::PlayingState; }
    void stop() override { m_player.stop(); }

private:
    // Declared before the player, so it is destroyed after it: the player points to it.
    QAudioOutput m_output;
    QMediaPlayer m_player;
};

AboutMusicPlayer::AudioFactory &defaultFactory()
{
    // Built on first use, so it depends on no order of static construction; empty until
    // setDefaultAudioFactory() fills it.
    static AboutMusicPlayer::AudioFactory factory;
    return factory;
}

} // namespace

AboutMusicPlayer::AboutMusicPlayer(AudioFactory makeAudio, QString musicPath)
    : m_makeAudio(std::move(makeAudio))
    , m_musicPath(std::move(musicPath))
{
    if (!m_makeAudio)
        m_makeAudio = defaultFactory();
    if (!m_makeAudio)
        m_makeAudio = []() -> std::unique_ptr<AboutAudio> {
            // No sound device: the card stays silent, without a player at all.
            if (QMediaDevices::audioOutputs().isEmpty())
                return nullptr;
            return std::make_unique<QtAboutAudio>();
        };
}

AboutMusicPlayer::~AboutMusicPlayer() = default;

void AboutMusicPlayer::setDefaultAudioFactory(AudioFactory factory)
{
    defaultFactory() = std::move(factory);
}

QString AboutMusicPlayer::bundledMusicPath()
{
    return Resources::path(QStringLiteral("about_music"), QStringLiteral("mp3"));
}

void AboutMusicPlayer::play()
{
    if (isPlaying())
        return;
    const QString path = m_musicPath.isEmpty() ? bundledMusicPath() : m_musicPath;
    if (path.isEmpty())
        return;
    std::unique_ptr<AboutAudio> audio = m_makeAudio();
    if (!audio || !audio->start(path))
        return;
    // Kept only once started; after a failed start the next play() makes a new one.
    m_audio = std::move(audio);
}

void AboutMusicPlayer::stop()
{
    if (m_audio && m_audio->isPlaying()) {
        m_audio->stop();
        m_audio.reset();
    }
}
