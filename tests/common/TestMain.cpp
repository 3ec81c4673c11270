// Shared main of every test binary: a QApplication on the offscreen platform,
// settings and data folders in test mode, and a fixed locale.
#include "HangAfterFailure.h"
#include "platform/MediaBackend.h"
#include "platform/PreviewScheme.h"
#include "platform/UserDefaults.h"

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <execinfo.h>
#include <unistd.h>

namespace {

// A crash (above all one at exit, after every assertion passed) prints where
// it happened, so a rare one in a CI log can be traced without a rerun.
void printBacktraceAndDie(int signal)
{
    void *frames[64];
    const int count = backtrace(frames, 64);
    const char header[] = "\n*** crashed; backtrace (addr2line -Cfpe <binary> <address>):\n";
    (void)!write(STDERR_FILENO, header, sizeof header - 1);
    backtrace_symbols_fd(frames, count, STDERR_FILENO);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// The settings every test starts from: a user past the first run (the AI
// panel a first launch opens would change what other tests measure; first-run
// tests clear the flag themselves) and past this version's What's New, so no
// welcome sheet covers a window.
void applyStartingSettings(UserDefaults &defaults)
{
    defaults.setValue(QStringLiteral("hasCompletedOnboarding"), true);
    defaults.setValue(QStringLiteral("whatsNewSeenVersion"), QStringLiteral("0.1"));
}

// Gives each test the process's settings as a fresh process has them, so that
// a run of many tests in one process (a developer's, or a shuffled one) sees no
// setting an earlier test left: the side column a window starts with, the AI
// endpoint, the collapsed folders of a vault ...
class FreshSettingsPerTest : public ::testing::EmptyTestEventListener
{
public:
    void OnTestStart(const ::testing::TestInfo &) override
    {
        UserDefaults &defaults = UserDefaults::standard();
        defaults.sync();
        // The store lists no keys of its own; its file does (the same file,
        // where UserDefaults::standard() keeps it).
        const QSettings file(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)
                                 + QStringLiteral("/settings.ini"),
                             QSettings::IniFormat);
        for (const QString &key : file.allKeys())
            defaults.remove(key);
        applyStartingSettings(defaults);
    }
};

} // namespace

int main(int argc, char **argv)
{
    for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        std::signal(signal, printBacktraceAndDie);
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                    : qgetenv("QT_QPA_PLATFORM"));
    if (qgetenv("QTWEBENGINE_DISABLE_SANDBOX").isEmpty())
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").isEmpty())
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-sandbox");
    // Every test runs in a process of its own, many at once: each gets a home folder of
    // its own, so settings, data folders and the single-instance socket of one test
    // never leak into another running beside it.
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/tp-test-home-XXXXXX"));
    if (home.isValid())
        qputenv("HOME", home.path().toLocal8Bit());
    MediaBackend::preferFFmpeg();
    // No test reaches the machine's own microphone: the sound server is one
    // that does not exist, unless the test binary starts one of its own
    // (PrivateSoundServer.h).
    qputenv("PULSE_SERVER", QByteArray("unix:") + QDir::tempPath().toLocal8Bit() + "/tp-no-sound-server/native");
    QStandardPaths::setTestModeEnabled(true);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QCoreApplication::setOrganizationName(QStringLiteral("tallowPress"));
    QCoreApplication::setApplicationName(QStringLiteral("tallowPress"));
    // WebEngine needs the shared GL context attribute before the application exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    PreviewScheme::registerScheme();

    QApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral("0.1.0"));
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshSettingsPerTest);
    ::testing::UnitTest::GetInstance()->listeners().Append(new HangAfterFailure);
    return RUN_ALL_TESTS();
}
