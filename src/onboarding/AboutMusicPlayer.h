#pragma once

#include <QString>

#include <functional>
#include <memory>

// What plays the music: Qt Multimedia in the program, a stand-in in tests.
class AboutAudio
{
public:
    virtual ~AboutAudio() = default;
    // Starts the file looping without end at volume 0.4; false when it cannot.
    virtual bool start(const QString &path) = 0;
    virtual bool isPlaying() const = 0;
    virtual void stop() = 0;
};

// The About card's music: starts once however often it is asked, stops on
// close. A missing file or no audio device leaves the card silent.
class AboutMusicPlayer
{
public:
    using AudioFactory = std::function<std::unique_ptr<AboutAudio>()>;

    // `makeAudio` defaults to Qt Multimedia; `musicPath` to the bundled file.
    explicit AboutMusicPlayer(AudioFactory makeAudio = {}, QString musicPath = {});
    ~AboutMusicPlayer();

    void play();
    void stop();
    bool isPlaying() const { return m_audio && m_audio->isPlaying(); }

    // The bundled "about_music.mp3", or empty.
    static QString bundledMusicPath();
    // Tests set a factory every player made afterwards uses.
    static void setDefaultAudioFactory(AudioFactory factory);

private:
    AudioFactory m_makeAudio;
    QString m_musicPath;
    std::unique_ptr<AboutAudio> m_audio;
};
