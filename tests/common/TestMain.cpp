// Shared main of every test binary: a QApplication on the offscreen platform,
// settings and data folders in test mode, and a fixed locale.
#include "HangAfterFailure.h"
#include "platform/MediaBackend.h"
#include "platform/PreviewScheme.h"
#include "platform/UserDefaults.h"

#include <QApplication>
#include <QDir>
#include <QLocale>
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
    // that does not exist, unless a test starts a private one of its own.
    qputenv("PULSE_SERVER", QByteArray("unix:") + QDir::tempPath().toLocal8Bit() + "/tp-no-sound-server/native");
    QStandardPaths::setTestModeEnabled(true);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QCoreApplication::setOrganizationName(QStringLiteral("tallowPress"));
    QCoreApplication::setApplicationName(QStringLiteral("tallowPress"));
    // WebEngine needs the shared GL context attribute before the application exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    PreviewScheme::registerScheme();

    QApplication app(argc, argv);
    // A test starts as a user past the first run: the AI panel a first launch
    // opens would change what other tests measure. First-run tests clear the
    // flag themselves.
    UserDefaults::standard().setValue(QStringLiteral("hasCompletedOnboarding"), true);
    // Past this version's What's New too, so no welcome sheet covers a window.
    QCoreApplication::setApplicationVersion(QStringLiteral("0.1.0"));
    UserDefaults::standard().setValue(QStringLiteral("whatsNewSeenVersion"), QStringLiteral("0.1"));
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new HangAfterFailure);
    return RUN_ALL_TESTS();
}
